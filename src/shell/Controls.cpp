/*
 * Factory helpers that create widgets with an object name and shared sizing, plus grid and
 * button-row layouts and ways to fill a pick-list while its signals are held back. Widgets are
 * created under the given parent, but layouts are created with none, so the caller has to install
 * them.
 */
#include "shell/Controls.h"

#include <QApplication>
#include <QSignalBlocker>

namespace shell {

// indexedName("txtDis", 3) gives "txtDis(3)".
QString indexedName(const QString& base, int index) { return QStringLiteral("%1(%2)").arg(base).arg(index); }

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* namedEdit(const QString& name, QWidget* parent, bool password) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QComboBox* namedChoice(const QString& name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    // The width follows a minimum of 8 characters rather than the longest item.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    return c;
}

QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Keeps the button from becoming the dialog's default when it takes focus, so Enter in a field
    // does not press it.
    b->setAutoDefault(false);
    b->setMinimumWidth(88);
    return b;
}

QDateEdit* namedDate(const QString& name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setMinimumWidth(120);
    return d;
}

QGridLayout* fieldGrid(int pairs) {
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    for (int p = 0; p < pairs; ++p)
        grid->setColumnStretch(p * 2 + 1, 1);
    return grid;
}

void addPair(QGridLayout* grid, int row, int pair, QLabel* label, QWidget* field, int fieldSpan) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, pair * 2);
    // A field spanning n pairs covers 2n-1 columns: with fieldSpan 2 at pair 0 it covers columns
    // 1..3, including the next pair's caption column.
    grid->addWidget(field, row, pair * 2 + 1, 1, fieldSpan * 2 - 1);
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 10, 0, 0);
    row->setSpacing(16);
    // Stretches on both sides centre the buttons.
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    return row;
}

void setEditCaption(QGroupBox* frame, QPushButton* button, bool modifying) {
    const QString caption = modifying ? QStringLiteral("修改") : QStringLiteral("增加");
    frame->setTitle(caption);
    button->setText(caption);
}

void focusAndSelect(QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
}

void fillChoice(QComboBox* combo, const QStringList& items) {
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    // Showing index 0 is done while signals are still blocked; the blocker restores them on
    // leaving scope.
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

// blockSignals returns the previous state, and the destructor restores it, so a combo that was
// already blocked stays blocked.
ChoiceFiller::ChoiceFiller(QComboBox* combo) : m_combo(combo), m_blocked(combo->blockSignals(true)) {
    m_combo->clear();
}

ChoiceFiller::~ChoiceFiller() { m_combo->blockSignals(m_blocked); }

void ChoiceFiller::select(const QString& id, bool firstWhenMissing) {
    // An empty id matches nothing, and neither does an id that findData does not find.
    int index = id.isEmpty() ? -1 : m_combo->findData(id);
    if (index < 0 && firstWhenMissing && m_combo->count() > 0)
        index = 0;
    // An index of -1 leaves nothing selected.
    m_combo->setCurrentIndex(index);
}

// Override cursors stack, so each constructor is matched by exactly one restore.
BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

QStringList namesOf(const data::CachedTable& table, const QString& field) {
    QStringList names;
    // The column is looked up once; rows are then read in cache order.
    const int col = table.column(field);
    for (qsizetype r = 0; r < table.count(); ++r)
        names << table.at(r, col);
    return names;
}

} // namespace shell
