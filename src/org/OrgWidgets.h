#pragma once
// Small building blocks the organisation screens share: the editing frame
// with its labelled inputs, the add/modify captions, and the focus-and-select
// that follows a refused input.

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace org {

// A label with its object name and caption.
QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent);
// A one-line text box; `password` echoes "*".
QLineEdit* namedEdit(const QString& name, QWidget* parent, bool password = false);
// A list to choose from; the user cannot type a value that is not offered.
QComboBox* namedChoice(const QString& name, QWidget* parent);
QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent);

// Places `label` and `field` side by side at (row, pair) of a grid whose
// columns alternate label, field.
void addPair(QGridLayout* grid, int row, int pair, QLabel* label, QWidget* field, int fieldSpan = 1);

// "增加" or "修改" on the frame and its button.
void setEditCaption(QGroupBox* frame, QPushButton* button, bool modifying);

// Focus on a text box with its whole text selected.
void focusAndSelect(QLineEdit* edit);

// Fills a choice with the names of a cache's rows and their Id as item data;
// signals are held back while it is filled. Selects `selectId` when offered,
// else the first entry (or none when `selectFirst` is false).
class ChoiceFiller {
public:
    explicit ChoiceFiller(QComboBox* combo);
    ~ChoiceFiller();
    void add(const QString& name, const QString& id) { m_combo->addItem(name, id); }
    void select(const QString& id, bool firstWhenMissing);

private:
    QComboBox* m_combo;
    bool m_blocked;
};

} // namespace org
