/*
 * Shows one project's draw records in a dialog and prints or exports them. openFor creates the
 * dialog, which deletes itself on close. The constructor builds the table and buttons, then calls
 * reload, which shows any message from rereading the records and fills the table through
 * showRecords. The rows kept in m_records feed both the table and runReport's workbook. A resize
 * of the table's viewport reaches eventFilter, which refits the columns, and the wrapping delegate
 * then sizes each row to its text.
 */
#include "draws/screens/FrmDrawRecords.h"

#include "sheets/SheetRenderer.h"
#include "shell/Controls.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace draws {

namespace {
using rules::draws::RecordColumn;
// Short columns keep their width; the long texts share what is left in
// these proportions, each at least kMinLongWidth wide, and wrap.
constexpr int kFixedWidths[rules::draws::kRecordColumns] = {64, 84, 64, 0, 0, 0, 64, 0, 0, 60, 0};
// Each column has either a fixed width or a weight, never both. The weights add up to 28 over six
// columns, and fitColumns divides by that sum.
constexpr int kLongWeights[rules::draws::kRecordColumns] = {0, 0, 0, 3, 5, 5, 0, 5, 4, 0, 6};
constexpr int kMinLongWidth = 90;

// Cells wrap at word boundaries, and a word wider than the column (a list of
// Ids in a check) where it reaches the edge, so no text runs out of its cell.
class WrappingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The item's text is taken out before the style draws the cell, so the style does not paint
    // it. The text is then drawn once, wrapped, inside the padded box.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget); // background and selection
        painter->save();
        painter->setFont(opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        // Selected rows use the palette's highlighted-text colour, so the text stays readable on
        // the selection.
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        sheets::paintWrappedText(*painter, textBox(opt), opt.displayAlignment, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const double height = sheets::wrappedTextHeight(opt.text, opt.font, textBox(opt).width());
        // Height is the wrapped text measured at the padded width, plus 3 pixels above and below;
        // 40 pixels of text give 46. The width is the cell's own, so the column widths from
        // fitColumns decide the row heights.
        return {opt.rect.width(), int(std::ceil(height)) + 2 * kPadY};
    }

private:
    static constexpr int kPadX = 4;
    static constexpr int kPadY = 3;

    static QRectF textBox(const QStyleOptionViewItem& opt) {
        return QRectF(opt.rect).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    }
};
} // namespace

FrmDrawRecords* FrmDrawRecords::openFor(shell::Session& session, const QString& projectId, const QString& draft,
                                        const QString& projectName, QWidget* parent) {
    auto* view = new FrmDrawRecords(session, projectId, draft, projectName, parent);
    // The dialog owns itself through WA_DeleteOnClose. open() returns at once with the dialog
    // window-modal, so the returned pointer is valid only until the user closes it.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->open();
    return view;
}

FrmDrawRecords::FrmDrawRecords(shell::Session& session, QString projectId, QString draft, QString projectName,
                               QWidget* parent)
    : QDialog(parent), m_session(session), m_projectId(std::move(projectId)), m_draft(std::move(draft)),
      m_projectName(std::move(projectName)) {
    setObjectName(QStringLiteral("frmDrawRecords"));
    setWindowTitle(QStringLiteral("抽取记录"));
    auto* layout = new QVBoxLayout(this);

    m_labProject = shell::namedLabel(QStringLiteral("labProject"),
                                     QStringLiteral("项目名称：%1").arg(m_projectName.trimmed()), this);
    QFont bold = m_labProject->font();
    bold.setBold(true);
    m_labProject->setFont(bold);
    layout->addWidget(m_labProject);

    m_table = new QTableWidget(0, rules::draws::kRecordColumns, this);
    m_table->setObjectName(QStringLiteral("grdRecords"));
    m_table->setHorizontalHeaderLabels(rules::draws::recordHeadings());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideNone);
    m_table->setItemDelegate(new WrappingDelegate(m_table));
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->viewport()->installEventFilter(this);
    layout->addWidget(m_table, 1);

    m_labSummary = shell::namedLabel(QStringLiteral("labSummary"), QString(), this);
    layout->addWidget(m_labSummary);

    m_cmdPreview = shell::namedButton(QStringLiteral("cmdPreview"), QStringLiteral("打印预览"), this);
    m_cmdExcel = shell::namedButton(QStringLiteral("cmdExcel"), QStringLiteral("导出Excel"), this);
    m_cmdClose = shell::namedButton(QStringLiteral("cmdClose"), QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_cmdPreview);
    buttons->addWidget(m_cmdExcel);
    buttons->addWidget(m_cmdClose);
    layout->addLayout(buttons);

    connect(m_cmdPreview, &QPushButton::clicked, this, [this] { runReport(shell::ReportMode::Preview); });
    connect(m_cmdExcel, &QPushButton::clicked, this, [this] { runReport(shell::ReportMode::Export); });
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // As wide as the window it opens over, up to what the columns need.
    const QSize room = parent ? parent->window()->size() : QSize(1280, 720);
    // Width is the parent window's width less 40, kept within 800..1400; height is its height less
    // 80, kept within 480..720. A 1920 by 1080 window gives 1400 by 720, and no parent gives 1240
    // by 640.
    resize(qBound(800, room.width() - 40, 1400), qBound(480, room.height() - 80, 720));
    m_cmdClose->setFocus();
    // Runs last, once the table and the summary label exist, because showRecords fills both.
    reload();
}

bool FrmDrawRecords::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's resizes matter, since the viewport's width, not the dialog's, is what
    // the columns share.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void FrmDrawRecords::fitColumns() {
    int fixed = 0, weights = 0;
    for (int c = 0; c < rules::draws::kRecordColumns; ++c) {
        fixed += kFixedWidths[c];
        weights += kLongWeights[c];
    }
    // For example, a 1200-pixel viewport less the 336 fixed pixels leaves 864, so a weight-5
    // column gets 864 × 5 / 28 = 154. At 600 pixels, the weight-3 column's 28 is raised to 90.
    const int share = qMax(0, m_table->viewport()->width() - fixed);
    for (int c = 0; c < rules::draws::kRecordColumns; ++c)
        m_table->setColumnWidth(c, kFixedWidths[c] ? kFixedWidths[c]
                                                   : qMax(kMinLongWidth, share * kLongWeights[c] / weights));
    // New widths change where text wraps, so the row heights are measured again.
    m_table->resizeRowsToContents();
}

void FrmDrawRecords::reload() {
    // A file changed behind the program's back is checked as it now stands;
    // when it cannot be read, what was read last is shown after the message.
    m_session.prompter.show(rules::draws::reloadRecords(m_session.store));
    showRecords();
}

void FrmDrawRecords::showRecords() {
    // m_records is replaced as a whole, so the table and a later report both come from the same
    // read.
    m_records = rules::draws::projectRecordRows(m_session.store, {m_projectId, m_draft, {}, {}});
    m_table->setRowCount(int(m_records.rows.size()));
    for (int r = 0; r < int(m_records.rows.size()); ++r) {
        const rules::draws::RecordRow& row = m_records.rows[size_t(r)];
        for (int c = 0; c < rules::draws::kRecordColumns; ++c) {
            auto* item = new QTableWidgetItem(row.cells.value(c));
            // The record's hash, which the printed report carries, is at hand on its Id.
            item->setToolTip(c == RecordColumn::ColId ? rules::draws::recordHashText(row.cells.value(c), row.hash)
                                                      : row.cells.value(c));
            // Id, pool and outcome are short and centred, and the rest is left-aligned. Every cell
            // is top-aligned, so wrapped rows line up at their first line.
            const bool shortText =
                c == RecordColumn::ColId || c == RecordColumn::ColPool || c == RecordColumn::ColOutcome;
            item->setTextAlignment((shortText ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
            // The check cell of a record that is not consistent is shown in red.
            if (c == RecordColumn::ColCheck)
                item->setForeground(row.consistent ? QColor(Qt::black) : QColor(255, 0, 0));
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeRowsToContents();
    m_labSummary->setText(m_records.summary());
}

void FrmDrawRecords::runReport(shell::ReportMode mode) {
    // For a project without records nothing is printed or exported; the user is told instead.
    if (m_records.rows.empty()) {
        m_session.prompter.information(QStringLiteral("该项目还没有抽取记录。"));
        return;
    }
    QString path;
    if (mode == shell::ReportMode::Export) {
        path = shell::askExportPath(m_session);
        // An empty path ends the export without running a report.
        if (path.isEmpty())
            return;
    }
    shell::RunWorkbookReport(m_session, mode, path, rules::draws::buildDrawRecordWorkbook(m_projectName, m_records),
                             QStringLiteral("打印预览 - %1 抽取记录").arg(m_projectName.trimmed()));
}

} // namespace draws
