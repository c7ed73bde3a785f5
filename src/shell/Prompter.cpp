/*
 * Shows the program's modal dialogs through Qt: message and yes/no boxes, text and choice inputs,
 * the fill-in form, file dialogs and the print preview, each parented to the active window and
 * given Chinese button texts. Cancelling gives nullopt or the empty text. The last save folder is
 * kept in QSettings under one key, which saveFolder reads and rememberSaveFolder writes.
 * printPreview places its dialog with previewGeometry and uses the page-by-page PagePreviewDialog
 * when the pages are valid, else Qt's own preview.
 */
#include "shell/Prompter.h"

#include "shell/PagePreview.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace shell {

namespace {
// Null when no window of this program is active; the dialogs then open without a parent.
QWidget* owner() { return QApplication::activeWindow(); }
const QString kSaveFolderKey = QStringLiteral("files/lastSaveFolder");
} // namespace

// The remembered folder is used only while it is non-empty and still a directory; a deleted folder
// falls back to the documents folder, and to the home folder when Qt knows no documents location.
QString Prompter::saveFolder() const {
    const QString last = QSettings().value(kSaveFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// Stores the file's absolute folder, so a bare name is taken relative to the current directory.
void Prompter::rememberSaveFolder(const QString& file) {
    QSettings().setValue(kSaveFolderKey, QFileInfo(file).absolutePath());
}

void QtPrompter::message(Icon icon, const QString& text, const QString& caption) {
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    if (icon == Icon::Information)
        qicon = QMessageBox::Information;
    else if (icon == Icon::Critical)
        qicon = QMessageBox::Critical;
    else if (icon == Icon::Question)
        qicon = QMessageBox::Question;
    QMessageBox box(qicon, caption, text, QMessageBox::Ok, owner());
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    box.exec();
}

namespace {
// The preselected button is what Enter answers; only Yes gives true, so closing the box any other
// way counts as No.
bool askYesNo(const QString& text, const QString& caption, QMessageBox::StandardButton preselected) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner());
    box.setButtonText(QMessageBox::Yes, QStringLiteral("是(&Y)"));
    box.setButtonText(QMessageBox::No, QStringLiteral("否(&N)"));
    box.setDefaultButton(preselected);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

bool QtPrompter::question(const QString& text, const QString& caption) {
    return askYesNo(text, caption, QMessageBox::Yes);
}

bool QtPrompter::questionDefaultNo(const QString& text, const QString& caption) {
    return askYesNo(text, caption, QMessageBox::No);
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& caption, const QString& initial) {
    QInputDialog dlg(owner());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(initial);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    // An accepted empty field returns an empty string, not nullopt.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

std::optional<QString> QtPrompter::choose(const QString& prompt, const QString& caption, const QStringList& items) {
    QInputDialog dlg(owner());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setComboBoxItems(items);
    // Editable, so the answer may be typed text that is not among `items`.
    dlg.setComboBoxEditable(true);
    dlg.setMinimumWidth(360);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

std::optional<QStringList> QtPrompter::fillIn(const FillIn& form) {
    QDialog dlg(owner());
    dlg.setObjectName(QStringLiteral("dlgFillIn"));
    dlg.setWindowTitle(form.caption);
    auto* layout = new QVBoxLayout(&dlg);
    auto* text = new QLabel(form.text, &dlg);
    text->setObjectName(QStringLiteral("labFillInText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setFrameShape(QFrame::StyledPanel);
    text->setMargin(8);
    layout->addWidget(text);
    auto* grid = new QFormLayout();
    std::vector<QLineEdit*> edits;
    // Fields are made in label order, so the returned list lines up with form.labels index by
    // index.
    for (qsizetype i = 0; i < form.labels.size(); ++i) {
        auto* edit = new QLineEdit(&dlg);
        edit->setObjectName(QStringLiteral("txtFillIn_%1").arg(i));
        edit->setMaxLength(200);
        grid->addRow(form.labels.at(i), edit);
        edits.push_back(edit);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(&dlg);
    QPushButton* ok = buttons->addButton(form.accept.isEmpty() ? QStringLiteral("确定") : form.accept,
                                         QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    if (form.print) {
        QPushButton* print = buttons->addButton(QStringLiteral("打印"), QDialogButtonBox::ActionRole);
        // An ActionRole button does not close the dialog; the lambda refers to `form`, which
        // outlives the dialog because exec runs inside this call.
        QObject::connect(print, &QPushButton::clicked, &dlg, [&form] { form.print(); });
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    // With no labels there are no fields, and an accepted form returns an empty list.
    if (!edits.empty())
        edits.front()->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList out;
    for (QLineEdit* e : edits)
        out << e->text();
    return out;
}

QString QtPrompter::openFile(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(owner(), caption, folder, filter);
}

QString QtPrompter::saveFile(const QString& caption, const QString& folder, const QString& filter,
                             const QString& suggested) {
    // Joining the suggested name to the folder opens the dialog there with the name filled in,
    // e.g. folder D and a.xlsx give D/a.xlsx.
    const QString start = suggested.isEmpty() ? folder : folder + QLatin1Char('/') + suggested;
    return QFileDialog::getSaveFileName(owner(), caption, start, filter);
}

QRect previewGeometry(const QRect& window, const QRect& available) {
    // Without a known screen area the window's rectangle is kept as it is.
    if (!available.isValid())
        return window;
    // The size is capped to the available area, so each clamp's upper bound (right - width + 1) is
    // at least its lower one. E.g. a 1600-wide window on a 1440-wide area becomes 1440 wide, and
    // its left is pinned to the area's left.
    QRect r(QPoint(0, 0), window.size().boundedTo(available.size()));
    r.moveCenter(window.center());
    // Kept on the screen.
    r.moveLeft(std::clamp(r.left(), available.left(), available.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), available.top(), available.bottom() - r.height() + 1));
    return r;
}

bool QtPrompter::printPreview(const QString& caption, const QPageLayout& layout,
                              const std::function<void(QPrinter*)>& paint, const PreviewPages& pages) {
    QWidget* parent = owner();
    // As large as the program's window at most, and over it.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect window = parent ? parent->window()->frameGeometry() : available;
    // Valid pages get the lazy PagePreviewDialog, which prints through `paint`; both paths return
    // true once their dialog closes.
    if (pages.isValid()) {
        PagePreviewDialog dlg(layout, pages, paint, parent);
        dlg.setWindowTitle(caption);
        dlg.setGeometry(previewGeometry(window, available));
        dlg.exec();
        return true;
    }
    // Qt's own preview: a high-resolution printer, PDF output when no printer is installed so the
    // preview still opens, and `paint` run whenever the dialog asks for its pages.
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat); // preview still works without a printer
    printer.setPageLayout(layout);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(caption);
    dlg.setGeometry(previewGeometry(window, available));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter* p) { paint(p); });
    dlg.exec();
    return true;
}

} // namespace shell
