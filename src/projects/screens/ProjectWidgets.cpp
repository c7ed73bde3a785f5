/*
 * Creates the ten labelled project fields, places them on a grid, and reads, writes and locks them
 * by position. build makes labels 0..9, line edits for 0..8 and a multi-line box for position 9.
 * When pick-lists are wanted, two combo boxes stand in for edits 7 and 8. text, setText and
 * setReadOnly then reach each field through that same index, checking for the edits that were
 * never built.
 */
#include "projects/screens/ProjectWidgets.h"

#include "shell/Controls.h"

namespace projects {

ProjectFields ProjectFields::build(QWidget* parent, QGridLayout* grid, bool pickLists) {
    static const QStringList captions{QStringLiteral("项目名称："), QStringLiteral("标段名称："),
                                      QStringLiteral("业主名称："), QStringLiteral("创建时间："),
                                      QStringLiteral("完成时间："), QStringLiteral("项目状态："),
                                      QStringLiteral("建 项 人："), QStringLiteral("部门经理："),
                                      QStringLiteral("部门名称："), QStringLiteral("描    述：")};
    ProjectFields f;
    for (int n = 0; n < 10; ++n)
        f.labDis[size_t(n)] =
            shell::namedLabel(shell::indexedName(QStringLiteral("labDis"), n), captions.at(n), parent);
    for (int n = 0; n < 9; ++n) {
        // With pick-lists, txtDis[7] and txtDis[8] stay null, so every later use of them has to
        // check for null.
        if (pickLists && (n == 7 || n == 8))
            continue;
        f.txtDis[size_t(n)] = shell::namedEdit(shell::indexedName(QStringLiteral("txtDis"), n), parent);
    }
    f.description = new QPlainTextEdit(parent);
    f.description->setObjectName(shell::indexedName(QStringLiteral("txtDis"), 9));
    f.description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.description->setFixedHeight(64);
    f.description->setTabChangesFocus(true);
    // seven and eight are whichever widgets fill grid row 4, so the placing below need not know
    // which kind was built.
    QWidget* seven = f.txtDis[7];
    QWidget* eight = f.txtDis[8];
    if (pickLists) {
        f.comJingLi = shell::namedChoice(QStringLiteral("comJingLi"), parent);
        f.comPart = shell::namedChoice(QStringLiteral("comPart"), parent);
        seven = f.comJingLi;
        eight = f.comPart;
    }
    // Each row holds two label/input pairs: pair 0 uses grid columns 0 and 1, pair 1 columns 2 and
    // 3. For example, place(2, 1, 4, ...) puts label 4 in column 2 and its box in column 3. A span
    // of 3 stretches the name and description boxes across columns 1 to 3.
    auto place = [&](int row, int pair, int n, QWidget* input, int span = 1) {
        grid->addWidget(f.labDis[size_t(n)], row, pair * 2,
                        Qt::AlignRight | (n == 9 ? Qt::AlignTop : Qt::AlignVCenter));
        grid->addWidget(input, row, pair * 2 + 1, 1, span);
    };
    place(0, 0, 0, f.txtDis[0], 3);
    place(1, 0, 1, f.txtDis[1]);
    place(1, 1, 2, f.txtDis[2]);
    place(2, 0, 3, f.txtDis[3]);
    place(2, 1, 4, f.txtDis[4]);
    place(3, 0, 5, f.txtDis[5]);
    place(3, 1, 6, f.txtDis[6]);
    place(4, 0, 7, seven);
    place(4, 1, 8, eight);
    place(5, 0, 9, f.description, 3);
    return f;
}

QString ProjectFields::text(int n) const {
    if (n == 9)
        return description->toPlainText().trimmed();
    // Positions 7 and 8 are read from the pick-lists when those were built, otherwise from their
    // edits. An index outside 0..9 gives empty text.
    if (n == 7 && comJingLi)
        return comJingLi->currentText().trimmed();
    if (n == 8 && comPart)
        return comPart->currentText().trimmed();
    QLineEdit* e = n >= 0 && n < 9 ? txtDis[size_t(n)] : nullptr;
    return e ? e->text().trimmed() : QString();
}

void ProjectFields::setText(int n, const QString& text) {
    if (n == 9) {
        description->setPlainText(text);
        return;
    }
    // setText never writes to the pick-lists: with them, positions 7 and 8 find a null edit and
    // nothing is set. Moving the cursor to 0 shows the start of long text.
    if (QLineEdit* e = n >= 0 && n < 9 ? txtDis[size_t(n)] : nullptr) {
        e->setText(text);
        e->setCursorPosition(0);
    }
}

void ProjectFields::setReadOnly(bool readOnly) {
    for (QLineEdit* e : txtDis)
        if (e)
            e->setEnabled(!readOnly);
    description->setEnabled(!readOnly);
    if (comJingLi)
        comJingLi->setEnabled(!readOnly);
    if (comPart)
        comPart->setEnabled(!readOnly);
}

} // namespace projects
