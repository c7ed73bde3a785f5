/*
 * Builds the whole about box in its constructor: a heading, the version from the QUORVA_VERSION
 * macro fixed at compile time, a wrapped description and one OK button that accepts the dialog.
 */
#include "shell/FrmAbout.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

FrmAbout::FrmAbout(QWidget* parent) : QDialog(parent) {
    // Each widget gets an object name, so it can be found by name with findChild.
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于 Quorva"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("<h2>Quorva 评标专家库管理系统</h2>"), this);
    name->setObjectName(QStringLiteral("labName"));
    auto* version = new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(QUORVA_VERSION)), this);
    version->setObjectName(QStringLiteral("labVersion"));
    auto* what = new QLabel(QStringLiteral("管理评标专家库：登记专家，为招标项目抽取评标专家并记录日志，"
                                           "项目结束后评价专家并归档，打印和导出报表，备份数据库。"),
                            this);
    what->setObjectName(QStringLiteral("labAbout"));
    what->setWordWrap(true);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(what);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // A word-wrapping label lets the dialog grow narrow and tall; the minimum width of 420 keeps
    // the description readable.
    setMinimumWidth(420);
}

} // namespace shell
