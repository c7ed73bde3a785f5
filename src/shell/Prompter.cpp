#include "shell/Prompter.h"

#include "shell/PagePreview.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>

namespace shell {

namespace {
QWidget* owner() { return QApplication::activeWindow(); }
} // namespace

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

bool QtPrompter::question(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner());
    box.setButtonText(QMessageBox::Yes, QStringLiteral("是(&Y)"));
    box.setButtonText(QMessageBox::No, QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& caption, const QString& initial) {
    QInputDialog dlg(owner());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(initial);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

std::optional<QString> QtPrompter::choose(const QString& prompt, const QString& caption, const QStringList& items) {
    QInputDialog dlg(owner());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setComboBoxItems(items);
    dlg.setComboBoxEditable(true);
    dlg.setMinimumWidth(360);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString QtPrompter::openFile(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(owner(), caption, folder, filter);
}

QString QtPrompter::saveFile(const QString& caption, const QString& folder, const QString& filter,
                             const QString& suggested) {
    const QString start = suggested.isEmpty() ? folder : folder + QLatin1Char('/') + suggested;
    return QFileDialog::getSaveFileName(owner(), caption, start, filter);
}

QRect previewGeometry(const QRect& window, const QRect& available) {
    if (!available.isValid())
        return window;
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
    if (pages.isValid()) {
        PagePreviewDialog dlg(layout, pages, paint, parent);
        dlg.setWindowTitle(caption);
        dlg.setGeometry(previewGeometry(window, available));
        dlg.exec();
        return true;
    }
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
