#pragma once
// Every message box, input box, file dialog and print preview goes through
// this interface. The Qt form shows real dialogs; tests script the answers.

#include "rules/Outcome.h"

#include <QPageLayout>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPainter;
class QPrinter;
class QWidget;

namespace shell {

// Pages a preview paints one at a time, as they come into view.
struct PreviewPages {
    int count = 0;
    // Paints page `page` (0-based), paper edge to paper edge, into `target`.
    std::function<void(QPainter&, int page, const QRectF& target)> paint;

    bool isValid() const { return count > 0 && bool(paint); }
};

inline const QString kCaption = QStringLiteral("Quorva");

// A form of a few text fields under a text the user reads first (and may
// print, when `print` is set), such as a commitment and the witness's entry.
struct FillIn {
    QString caption{};
    QString text{}; // shown above the fields, selectable, in a fixed-width font
    QStringList labels{}; // one text field each
    QString accept{}; // the caption of the button that takes the fields
    std::function<void()> print{}; // the "打印" button's work; none: no such button
};

class Prompter {
public:
    enum class Icon { None, Information, Critical, Question };

    virtual ~Prompter() = default;

    // A message with an OK button.
    virtual void message(Icon icon, const QString& text, const QString& caption) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool question(const QString& text, const QString& caption) = 0;
    // The same with No as the default button (what Enter answers), for what
    // cannot be undone, such as a deletion.
    virtual bool questionDefaultNo(const QString& text, const QString& caption) { return question(text, caption); }
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& caption, const QString& initial) = 0;
    // A form (see FillIn): the fields' texts in order; nullopt when cancelled.
    virtual std::optional<QStringList> fillIn(const FillIn& form) = 0;
    // A choice among `items` that also takes a typed text; nullopt when cancelled.
    virtual std::optional<QString> choose(const QString& prompt, const QString& caption, const QStringList& items) = 0;
    // File dialogs; the empty text when cancelled.
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& folder, const QString& filter,
                             const QString& suggested) = 0;
    // The folder a save dialog starts in: the one a file was last saved to
    // (kept in the user's settings) while it is there, else the documents
    // folder.
    virtual QString saveFolder() const;
    // Remembers the folder of `file` for the next save dialog.
    virtual void rememberSaveFolder(const QString& file);
    // A modal print preview; `paint` draws every page on the printer it is given.
    // With `pages` the preview paints each page only as it comes into view, so
    // a long report opens at once; printing still goes through `paint`.
    // Returns false when no preview could be shown (no printer available).
    virtual bool printPreview(const QString& caption, const QPageLayout& layout,
                              const std::function<void(QPrinter*)>& paint, const PreviewPages& pages = {}) = 0;

    void information(const QString& text, const QString& caption = kCaption) {
        message(Icon::Information, text, caption);
    }
    void critical(const QString& text, const QString& caption = kCaption) { message(Icon::Critical, text, caption); }
    void plain(const QString& text, const QString& caption = kCaption) { message(Icon::None, text, caption); }
    bool ask(const QString& text, const QString& caption = kCaption) { return question(text, caption); }
    enum class Default { Yes, No };
    bool ask(const QString& text, Default preselected, const QString& caption = kCaption) {
        return preselected == Default::No ? questionDefaultNo(text, caption) : question(text, caption);
    }
    // A rule's outcome: its message as information, or as an error for a
    // forbidding refusal and a failure; nothing for a success without a
    // message. True when the rule did its work.
    bool show(const rules::Outcome& outcome, const QString& caption = kCaption) {
        if (!outcome.message().isEmpty())
            message(outcome.tone() == rules::Outcome::Tone::Critical ? Icon::Critical : Icon::Information,
                    outcome.text(), caption);
        return outcome.ok();
    }
};

// Where the print preview opens: the size of the program's window `window`
// (at most the screen's available area), centred on that window and kept on
// the screen.
QRect previewGeometry(const QRect& window, const QRect& available);

// The real dialogs, owned by the active window.
class QtPrompter : public Prompter {
public:
    void message(Icon icon, const QString& text, const QString& caption) override;
    bool question(const QString& text, const QString& caption) override;
    bool questionDefaultNo(const QString& text, const QString& caption) override;
    std::optional<QString> input(const QString& prompt, const QString& caption, const QString& initial) override;
    std::optional<QString> choose(const QString& prompt, const QString& caption, const QStringList& items) override;
    std::optional<QStringList> fillIn(const FillIn& form) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& folder, const QString& filter,
                     const QString& suggested) override;
    bool printPreview(const QString& caption, const QPageLayout& layout, const std::function<void(QPrinter*)>& paint,
                      const PreviewPages& pages = {}) override;
};

} // namespace shell
