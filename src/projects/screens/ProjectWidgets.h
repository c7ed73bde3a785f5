#pragma once
// Building blocks the project screens share: the ten project fields (labDis(0..9) with txtDis,
// comJingLi and comPart) laid out the same way on the editor and the details
// screen.

#include "data/CachedTable.h"
#include "shell/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

namespace projects {

using shell::namesOf;

// The ten project fields. Positions 7 and 8 are pick-lists on the editor and
// text boxes on the details screen; txtDis(9) is a text box of several lines.
struct ProjectFields {
    std::array<QLabel*, 10> labDis{};
    std::array<QLineEdit*, 9> txtDis{}; // 0..6 always; 7, 8 only without pick-lists
    QPlainTextEdit* description = nullptr; // txtDis(9)
    QComboBox* comJingLi = nullptr;
    QComboBox* comPart = nullptr;

    static ProjectFields build(QWidget* parent, QGridLayout* grid, bool pickLists);
    QString text(int n) const; // trimmed text of box n (9 = description)
    void setText(int n, const QString& text);
    void setReadOnly(bool readOnly);
};

} // namespace projects
