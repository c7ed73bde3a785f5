#pragma once
// The 29-position expert form, built from the field table by one builder. The
// editor and the modify screen use it as an input form; the detail screen
// uses the same builder with display-only boxes.

#include "data/DataStore.h"
#include "experts/rules/ExpertFields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QWidget>
#include <functional>
#include <vector>

namespace experts {

using rules::experts::ExpertEntry;
using rules::experts::ExpertField;

// Lays out labDis(n) and the input made by `makeInput` for every position:
// two positions a row, the several-line texts across the whole width.
void buildExpertGrid(QWidget* parent, QGridLayout* grid, const std::function<QWidget*(const ExpertField&)>& makeInput);

// Trimmed text of a text box (one or several lines).
QString inputText(const QWidget* box);
void setInputText(QWidget* box, const QString& text);

class ExpertForm : public QWidget {
    Q_OBJECT
public:
    ExpertForm(const data::DataStore& store, QWidget* parent = nullptr);

    // Fills the lists from the cache (once, when the screen loads).
    void fillLists();
    // Empties the boxes and leaves every list with nothing chosen ("请选择");
    // for a temporary expert the nature list shows "临时" and the status
    // list "启用", both locked.
    void clear(bool temporary);
    // Shows the stored values of a cached expert row; a blank, or a code that
    // names no item, shows as nothing chosen.
    void showExpert(qsizetype expertRow);
    // What the form holds now: the trimmed texts and the chosen items.
    ExpertEntry entry() const;

    QString name() const;
    void focusName();
    // Puts the focus on the input a refusal is about (the name, or the box of
    // that object name); nothing for any other.
    void focusInput(const QString& input);
    QWidget* input(int pos) const { return m_inputs.at(size_t(pos)); }
    QComboBox* combo(int pos) const { return qobject_cast<QComboBox*>(input(pos)); }

private:
    // The area-to-province cascade: the provinces of the area at list index.
    void fillProvinces(int areaIndex);
    void areaChosen(int index);

    const data::DataStore& m_store;
    std::vector<QWidget*> m_inputs; // by position
    bool m_loading = false; // programmatic changes run no handlers
};

} // namespace experts
