#pragma once
// The one set of helpers every screen builds its controls with: controls that
// carry their documented object names, the caption/input grid, the button
// row, the add/modify captions, and filling a pick-list without signals.

#include "data/CachedTable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <initializer_list>

namespace shell {

// "txtDis(3)": the object name of element `index` of a control array.
QString indexedName(const QString& base, int index);

// A label with its object name and caption.
QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent);
// A one-line text box; `password` echoes "*".
QLineEdit* namedEdit(const QString& name, QWidget* parent, bool password = false);
// A pick-list: the user cannot type a value that is not offered.
QComboBox* namedChoice(const QString& name, QWidget* parent);
QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent);
// A date box showing yyyy-MM-dd, with a calendar to pick from.
QDateEdit* namedDate(const QString& name, QWidget* parent);

// A grid whose columns alternate caption and input, `pairs` pairs wide, the
// inputs stretching.
QGridLayout* fieldGrid(int pairs);
// Places `label` and `field` side by side at (row, pair) of such a grid.
void addPair(QGridLayout* grid, int row, int pair, QLabel* label, QWidget* field, int fieldSpan = 1);
// A row of buttons centred under a form.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

// "增加" or "修改" on an editing frame and its button.
void setEditCaption(QGroupBox* frame, QPushButton* button, bool modifying);
// Focus on a text box with its whole text selected (after a refused input).
void focusAndSelect(QLineEdit* edit);

// The busy pointer for as long as it lives (connecting, reading, writing).
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Names of a cache's rows in cache order, for a pick-list.
QStringList namesOf(const data::CachedTable& table, const QString& field = QStringLiteral("Name"));

// Fills a pick-list with items, without change signals, showing the first.
void fillChoice(QComboBox* combo, const QStringList& items);

// Fills a pick-list with names and their Id as item data; signals are held
// back while it is filled. select() picks an Id when offered, else the first
// entry (or none when `firstWhenMissing` is false).
class ChoiceFiller {
public:
    explicit ChoiceFiller(QComboBox* combo);
    ~ChoiceFiller();
    ChoiceFiller(const ChoiceFiller&) = delete;
    ChoiceFiller& operator=(const ChoiceFiller&) = delete;
    void add(const QString& name, const QString& id) { m_combo->addItem(name, id); }
    void select(const QString& id, bool firstWhenMissing);

private:
    QComboBox* m_combo;
    bool m_blocked;
};

} // namespace shell
