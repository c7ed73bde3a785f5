/*
 * Shows two panels of two buttons each and runs each button's operation as a fixed sequence: a
 * check, a file chosen by the user, the work inside busy(), then its outcome shown. The upload
 * runs readRegister, previewUpload, a question built by uploadQuestion and then uploadRegister,
 * with ImportProgressWindow giving the read and the write a progress callback that can stop them.
 * The replacement runs checkReplacement, checkReplacementFile, a yes/no question and
 * prepareReplacement, asks for a typed name when sealed records would be lost, and only then calls
 * replaceWith. showFileOutcome and showUploadOutcome decide how each outcome is shown, and a false
 * return ends the sequence.
 */
#include "transfer/screens/FrmDataInOut.h"

#include "data/ValueHelpers.h"
#include "lists/LinkLabel.h"
#include "lists/PagedList.h"
#include "shell/ReportView.h"
#include "transfer/rules/TransferRules.h"
#include "transfer/rules/TransferFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>

namespace transfer {

namespace {

// Window captions; each operation's messages appear under its own caption.
const QString kDownloadCaption = QStringLiteral("下载专家数据导入表");
const QString kUploadCaption = QStringLiteral("上传初始专家数据");
const QString kBackupCaption = QStringLiteral("备份专家库");
const QString kReplaceCaption = QStringLiteral("更新专家库");

// Sheets this large always show their progress.
constexpr qint64 kLargeSheetBytes = 512 * 1024;
// With this many records or more, the write's progress window shows on its first call.
constexpr size_t kLargeSheetRows = 2000;

// The progress window of a long import: shown at once for a large sheet, or
// when a step takes more than a moment, with a button to stop while nothing
// has been changed.
class ImportProgressWindow {
public:
    // The clock starts here, so the 300 ms delay counts from construction. With autoClose and
    // autoReset off, reaching the maximum neither hides nor resets the dialog; only finish() hides
    // it.
    ImportProgressWindow(QWidget* owner, bool large) : m_dialog(owner), m_large(large) {
        m_dialog.setWindowTitle(kUploadCaption);
        m_dialog.setObjectName(QStringLiteral("dlgImportProgress"));
        // Window-modal, so the screen cannot be used while a read or write is running.
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setCancelButtonText(QStringLiteral("取消"));
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumWidth(360);
        m_dialog.hide();
        m_clock.start();
    }

    // The callback captures this, so the window must outlive every call. In cmdUpExp_Click the
    // window and the call it serves share one busy() lambda.
    rules::transfer::ImportProgress step(const QString& reading, const QString& writing) {
        return [this, reading, writing](qsizetype done, qsizetype total) {
            // Shown on the first call for large input; otherwise once more than 300 ms have passed
            // since construction.
            if (!m_dialog.isVisible() && (m_large || m_clock.elapsed() > 300))
                m_dialog.show();
            // A total of zero or less means the total is unknown: the range 0,0 gives a busy bar
            // and only `done` fills the reading text. Otherwise, for example, done 150 of total
            // 2000 yields "150 / 2000" in the writing text.
            if (total <= 0) {
                m_dialog.setRange(0, 0);
                m_dialog.setLabelText(reading.arg(done));
            } else {
                m_dialog.setRange(0, int(total));
                m_dialog.setValue(int(done));
                m_dialog.setLabelText(writing.arg(done).arg(total));
            }
            // Lets the dialog paint and the cancel button be pressed while the long call holds the
            // event loop.
            QApplication::processEvents();
            // Returning false asks the reader or writer to stop, which readRegister and
            // uploadRegister report as a refusal.
            return !m_dialog.wasCanceled();
        };
    }

    void finish() { m_dialog.hide(); }

private:
    QProgressDialog m_dialog;
    bool m_large;
    QElapsedTimer m_clock;
};

} // namespace

// The object name is the same key under which registerTransferScreens makes this screen known.
FrmDataInOut::FrmDataInOut(shell::Session& s, QWidget* parent) : Screen(s, QStringLiteral("frmDataInOut"), parent) {}

// Builds one panel: a bold heading at 1.15 times the font size in the link color, then a group box
// whose grid holds two rows, each with a wrapping text in the stretching column 0 and its button
// in column 1. Object names carry `index`, e.g. labExpInput(0) and fraOP(0).
QWidget* FrmDataInOut::panel(int index, const QString& heading, const QString& op1, const QString& op2,
                             QPushButton* button1, QPushButton* button2, const QString& label1, const QString& label2) {
    auto* box = new QWidget(this);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);

    auto* head = new QLabel(heading, box);
    head->setObjectName(QStringLiteral("labExpInput(%1)").arg(index));
    QFont f = head->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    head->setFont(f);
    lists::setLabelColor(head, lists::kLinkColor);
    outer->addWidget(head);

    auto* frame = new QGroupBox(QStringLiteral("具体操作："), box);
    frame->setObjectName(QStringLiteral("fraOP(%1)").arg(index));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
    const QString texts[2] = {op1, op2};
    const QString names[2] = {label1, label2};
    QPushButton* buttons[2] = {button1, button2};
    for (int i = 0; i < 2; ++i) {
        auto* text = new QLabel(texts[i], frame);
        text->setObjectName(names[i]);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::NoTextInteraction);
        // Moves the button, created on the screen itself, into the group box before it is placed
        // in the grid.
        buttons[i]->setParent(frame);
        buttons[i]->setMinimumWidth(170);
        buttons[i]->setMinimumHeight(30);
        grid->addWidget(text, i, 0);
        grid->addWidget(buttons[i], i, 1, Qt::AlignVCenter);
    }
    grid->setColumnStretch(0, 1);
    outer->addWidget(frame);
    return box;
}

void FrmDataInOut::load() {
    setTitle(QStringLiteral("数据的导入与导出"));

    auto makeButton = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Not auto-default, so pressing Enter on the screen does not click any of the four
        // buttons.
        b->setAutoDefault(false);
        return b;
    };
    m_download = makeButton(QStringLiteral("cmdDownLoadExp"), QStringLiteral("下载专家数据导入表"));
    m_upload = makeButton(QStringLiteral("cmdUpExp"), QStringLiteral("上传初始专家数据"));
    m_backup = makeButton(QStringLiteral("cmdDBBak"), QStringLiteral("备份专家库"));
    m_replace = makeButton(QStringLiteral("cmdDBUpd"), QStringLiteral("更新专家库"));

    body()->setSpacing(14);
    body()->addWidget(panel(
        0, QStringLiteral("● 初始专家数据的导入"),
        QStringLiteral("1： 下载专家数据导入表\n     请先下载专家数据导入表（Excel表）保存到本机，"
                       "然后按照表中的项目把专家信息正确的填入此表。"),
        QStringLiteral(
            "2： 上传初始专家数据\n     把已经填好的专家数据导入表上传到当前的数据库中，覆盖原有的专家数据信息。"),
        m_download, m_upload, QStringLiteral("labOP1"), QStringLiteral("labOP2")));
    body()->addSpacing(10);
    body()->addWidget(
        panel(1, QStringLiteral("● 专家库的备份与更新"),
              QStringLiteral(
                  "1： 专家库的备份\n     此功能为把现有的专家库中的全部数据进行备份（生成XXX.mdb文件并保存到本机）。"),
              QStringLiteral(
                  "2： 专家库的更新\n     用以前备份过的专家库的所有信息代替现有的专家库，使现有的专家库得到更新。"),
              m_backup, m_replace, QStringLiteral("labOP3"), QStringLiteral("labOP4")));
    body()->addStretch(1);

    connect(m_download, &QPushButton::clicked, this, &FrmDataInOut::cmdDownLoadExp_Click);
    connect(m_upload, &QPushButton::clicked, this, &FrmDataInOut::cmdUpExp_Click);
    connect(m_backup, &QPushButton::clicked, this, &FrmDataInOut::cmdDBBak_Click);
    connect(m_replace, &QPushButton::clicked, this, &FrmDataInOut::cmdDBUpd_Click);
}

// Done goes to show(); a failure is a plain note under `caption` and returns false; any other
// outcome, such as a refusal, returns whatever prompter().show() returns.
bool FrmDataInOut::showFileOutcome(const rules::Outcome& outcome, const QString& caption) {
    if (outcome.ok())
        return show(outcome);
    if (outcome.failed()) {
        prompter().plain(outcome.text(), caption);
        return false;
    }
    return prompter().show(outcome, caption);
}

// Everything but a failure goes to show(); a failure appears as a critical message under the
// upload caption.
bool FrmDataInOut::showUploadOutcome(const rules::Outcome& outcome) {
    if (!outcome.failed())
        return show(outcome);
    prompter().critical(outcome.text(), kUploadCaption);
    return false;
}

// ---- Download of the import sheet -----------------------------------------

void FrmDataInOut::cmdDownLoadExp_Click() {
    // The template must be available before a save path is asked; an empty target means the dialog
    // was cancelled.
    if (!show(importTemplate(store().paths()).outcome()))
        return;
    const QString target = shell::askSavePath(prompter(), QStringLiteral("另存为"), QStringLiteral("Excel 文件 (*.xlsx)"),
                                              QStringLiteral("专家数据导入表.xlsx"), QStringLiteral(".xlsx"));
    if (!target.isEmpty())
        showFileOutcome(downloadTemplate(store().paths(), target), kDownloadCaption);
}

// ---- Upload of the register -----------------------------------------------

void FrmDataInOut::cmdUpExp_Click() {
    const QString path =
        prompter().openFile(QStringLiteral("打开"), QDir::homePath(), QStringLiteral("电子表格 (*.xlsx *.xls *.ods)"));
    if (path.isEmpty())
        return;

    // A placeholder refusal with no text, replaced inside busy().
    rules::Result<rules::transfer::Records> read = rules::Outcome::refused(QString());
    busy([&] {
        // A sheet file over 512 KiB shows its progress at once, e.g. a 600 KB file on the first
        // callback.
        ImportProgressWindow window(this, QFileInfo(path).size() > kLargeSheetBytes);
        read = rules::transfer::readRegister(
            path, rules::transfer::importStamp(session.operatorName()),
            window.step(QStringLiteral("正在读取专家数据导入表……\n已读取 %1 行。"), QString()));
        window.finish();
    });
    // Covers a stopped read too, which showUploadOutcome passes to show() as a refusal.
    if (!read.ok()) {
        showUploadOutcome(read.outcome());
        return;
    }
    // A reference into `read`, which lives until the end of the handler, so the records are used
    // without another copy.
    const rules::transfer::Records& records = read.value();
    rules::Result<rules::transfer::RegisterChange> change = rules::Outcome::refused(QString());
    busy([&] { change = rules::transfer::previewUpload(store(), records); });
    // A failed preview ends the upload before anything is asked or written.
    if (!showUploadOutcome(change.outcome()))
        return;
    // The reading's message (rows left out) goes into the question.
    if (!prompter().ask(rules::transfer::uploadQuestion(change.value(), read.outcome().message()), kUploadCaption))
        return;

    rules::Outcome written = rules::Outcome::refused(QString());
    busy([&] {
        // For the write the threshold is the record count, e.g. 2500 records shows the window at
        // once.
        ImportProgressWindow window(this, records.size() >= kLargeSheetRows);
        written = rules::transfer::uploadRegister(
            store(), records, window.step(QString(), QStringLiteral("正在写入专家数据……\n%1 / %2")));
        window.finish();
    });
    // Done, it names the copy of the register kept before the upload.
    if (written.ok())
        prompter().information(written.message(), kUploadCaption);
    else
        showUploadOutcome(written);
}

// ---- Backup and replacement of the database -------------------------------

void FrmDataInOut::cmdDBBak_Click() {
    // The backup is checked as possible before a file name is asked.
    if (!show(checkBackup(store())))
        return;
    // The suggested name carries today's date as eight digits in yyyyMMdd form.
    const QString suggested =
        QStringLiteral("ProSys_备份_%1.mdb").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    const QString target = shell::askSavePath(prompter(), QStringLiteral("另存为"), QStringLiteral("专家数据库 (*.mdb)"),
                                              suggested, QStringLiteral(".mdb"));
    // An empty target means the save dialog was cancelled.
    if (target.isEmpty())
        return;
    rules::Outcome done = rules::Outcome::refused(QString());
    busy([&] { done = backupTo(store(), target); });
    showFileOutcome(done, kBackupCaption);
}

void FrmDataInOut::cmdDBUpd_Click() {
    // The replacement is checked as allowed before the file dialog opens; the chosen file is
    // checked next, inside busy().
    if (!show(checkReplacement(store())))
        return;
    const QString chosen =
        prompter().openFile(QStringLiteral("打开"), QDir::homePath(), QStringLiteral("专家数据库 (*.mdb)"));
    if (chosen.isEmpty())
        return;
    rules::Outcome usable = rules::Outcome::refused(QString());
    busy([&] { usable = checkReplacementFile(store(), chosen); });
    if (!showFileOutcome(usable, kReplaceCaption))
        return;
    if (!prompter().ask(QStringLiteral("用所选的专家数据库更新现在的专家库时，现在的专家库中的全部信息将被覆盖。\n"
                                       "是否立即更新？")))
        return;

    // The current chain's head goes to the anchor log; records the chosen
    // file lacks are given up only when the administrator types his name.
    rules::Result<RecordLoss> prepared = rules::Outcome::refused(QString());
    busy([&] { prepared = prepareReplacement(store(), chosen); });
    if (!showFileOutcome(prepared.outcome(), kReplaceCaption))
        return;
    // Kept by value, because it is passed to confirmLoss and replaceWith after `prepared` has been
    // read.
    RecordLoss loss = prepared.value();
    if (loss.missing > 0) {
        // A dismissed input gives no value, which becomes an empty string for confirmLoss to
        // judge.
        const std::optional<QString> typed = prompter().input(
            lossText(loss) + QStringLiteral("如确实要替换，请输入您的用户名确认："), kReplaceCaption, QString());
        // The name he logs in with, or his account.
        const QString account = session.actor().account;
        // Two names are accepted: the User_name that login_pwd holds for the actor's account as
        // Id, and the account itself.
        const QStringList names{store().loginPwd.lookup(QStringLiteral("Id"), account, QStringLiteral("User_name")),
                                account};
        const rules::Outcome confirmed = confirmLoss(loss, typed.value_or(QString()), names);
        // A name that does not confirm the loss stops the replacement before replaceWith runs.
        if (!confirmed.ok()) {
            prompter().show(confirmed, kReplaceCaption);
            return;
        }
    }

    rules::Outcome done = rules::Outcome::refused(QString());
    busy([&] { done = replaceWith(store(), chosen, loss); });
    // On success the message is shown as information; in the tests the same text names the copy
    // kept before the update.
    if (done.ok())
        prompter().information(done.message(), kReplaceCaption);
    else
        showFileOutcome(done, kReplaceCaption);
}

} // namespace transfer
