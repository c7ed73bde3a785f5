/*
 * Builds the shared list-and-edit screen from a ListEditTable. The constructor lays out the paged
 * list and a grid frame with one input per field, and wires "[修改]", "[删除]" and cmdAddUpd.
 * chooseForModify copies the chosen record into the inputs and keeps its Id and row. addOrModify
 * gathers the trimmed values and calls the table's save; it then refreshes after a conflict,
 * focuses a refused input, or redraws and ends modify mode. deleteRow asks, removes and redraws.
 * m_inputs must stay in the same order as m_table.fields, because every loop indexes the two
 * together.
 */
#include "org/screens/ListEditScreen.h"

#include "org/screens/Outcomes.h"
#include "shell/Controls.h"

namespace org {

EditField EditField::text(const char* input, const char* field, const char* control, const char* label,
                          const char* caption, int row, int pair, int span) {
    return {QString::fromLatin1(input),
            QString::fromLatin1(field),
            QString::fromLatin1(control),
            QString::fromLatin1(label),
            QString::fromUtf8(caption),
            Kind::Text,
            row,
            pair,
            span};
}

EditField EditField::choice(const char* input, const char* field, const char* control, const char* label,
                            const char* caption, int row, int pair) {
    // A choice is a text field with only its kind changed. It takes the default span, so it always
    // spans one pair.
    EditField f = text(input, field, control, label, caption, row, pair);
    f.kind = Kind::Choice;
    return f;
}

ListEditScreen::ListEditScreen(shell::Session& s, ListEditTable table, QWidget* parent)
    : Screen(s, table.screen, parent), m_table(std::move(table)) {
    lists::ListConfig list;
    list.columns = int(m_table.columnStretch.size());
    list.op1 = QStringLiteral("[修改]");
    list.op2 = QStringLiteral("[删除]");
    list.header = m_table.header;
    list.stretch = m_table.columnStretch;
    m_list = new lists::PagedList(list, this);
    body()->addWidget(m_list);

    m_fraAdd = new QGroupBox(this);
    m_fraAdd->setObjectName(QStringLiteral("fraAdd"));
    const int pairs = int(m_table.pairStretch.size());
    QGridLayout* grid = shell::fieldGrid(pairs);
    for (int p = 0; p < pairs; ++p)
        grid->setColumnStretch(p * 2 + 1, m_table.pairStretch[size_t(p)]);
    m_fraAdd->setLayout(grid);
    for (const EditField& f : m_table.fields) {
        QWidget* input = f.kind == EditField::Kind::Text
                             ? static_cast<QWidget*>(shell::namedEdit(f.control, m_fraAdd))
                             : static_cast<QWidget*>(shell::namedChoice(f.control, m_fraAdd));
        shell::addPair(grid, f.row, f.pair, shell::namedLabel(f.label, f.caption, m_fraAdd), input, f.span);
        // Pushed in field order, so m_inputs[i] is the input of m_table.fields[i].
        m_inputs.push_back(input);
    }
    m_cmdAddUpd = shell::namedButton(QStringLiteral("cmdAddUpd"), QStringLiteral("增加"), m_fraAdd);
    grid->addWidget(m_cmdAddUpd, m_table.buttonRow, m_table.buttonColumn, Qt::AlignRight);
    body()->addWidget(m_fraAdd);
    body()->addStretch(1);

    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype row) { chooseForModify(row); });
    connect(m_list, &lists::PagedList::operation2, this, [this](qsizetype row) { deleteRow(row); });
    connect(m_cmdAddUpd, &QPushButton::clicked, this, [this] { addOrModify(); });
}

void ListEditScreen::load() {
    setTitle(m_table.title);
    // Pick-lists are filled before the first render, because a subclass's shownRows may read them,
    // as FrmSetMan's department chooser is.
    fillChoices();
    // Leaves modify mode but keeps any typed text.
    endModify(false);
    render();
}

lists::WorkingList ListEditScreen::shownRows() const {
    const data::CachedTable records = store().cacheOf(*m_table.records);
    // The lambda captures a copy of the cache, so each cell is read from the records as they were
    // at render time.
    return lists::WorkingList(records.count(), [records](qsizetype r, int c) { return records.at(r, c); });
}

void ListEditScreen::render() { m_list->RenderList(shownRows()); }

QComboBox* ListEditScreen::choice(const QString& control) const { return m_fraAdd->findChild<QComboBox*>(control); }

void ListEditScreen::endModify(bool emptyTexts) {
    m_modifying = false;
    m_chosenId.clear();
    shell::setEditCaption(m_fraAdd, m_cmdAddUpd, false);
    // Only text boxes are emptied; pick-lists keep their current entry.
    if (emptyTexts)
        for (QWidget* input : m_inputs)
            if (auto* edit = qobject_cast<QLineEdit*>(input))
                edit->clear();
}

void ListEditScreen::chooseForModify(qsizetype row) {
    const data::CachedTable& records = store().cacheOf(*m_table.records);
    // The Id comes from the list as shown and is then looked up in the current cache; when it is
    // no longer there, m_loaded is empty.
    m_chosenId = m_list->list().key(row);
    m_modifying = true;
    shell::setEditCaption(m_fraAdd, m_cmdAddUpd, true);
    const qsizetype r = records.find(QStringLiteral("Id"), m_chosenId);
    m_loaded = r >= 0 ? records.row(r) : QStringList();
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        const EditField& f = m_table.fields[i];
        const QString stored = records.value(r, f.field).trimmed();
        if (auto* edit = qobject_cast<QLineEdit*>(m_inputs[i])) {
            edit->setText(stored);
        } else if (auto* combo = qobject_cast<QComboBox*>(m_inputs[i])) {
            // entryOf overrides the lookup by item data. findData gives -1 when no entry holds the
            // stored value, which leaves the pick-list unset.
            combo->setCurrentIndex(f.entryOf ? f.entryOf(*combo, stored) : combo->findData(stored));
        }
    }
}

void ListEditScreen::addOrModify() {
    FieldValues values;
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        QString value;
        if (auto* edit = qobject_cast<QLineEdit*>(m_inputs[i]))
            value = edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(m_inputs[i]))
            value = combo->currentData().toString();
        // Values are keyed by input name and trimmed, so the save rule never sees surrounding
        // spaces.
        values.insert(m_table.fields[i].input, value.trimmed());
    }
    const rules::Outcome outcome =
        m_table.save(store(), m_modifying ? m_chosenId : QString(), m_modifying ? m_loaded : QStringList(), values);
    show(outcome);
    if (outcome.message() == rules::kChangedByOthers) {
        // The list shows what the other user saved; what was typed stays, and
        // saving again applies it to the row as it now stands.
        render();
        const data::CachedTable& records = store().cacheOf(*m_table.records);
        const qsizetype r = records.find(QStringLiteral("Id"), m_chosenId);
        // The freshly cached row becomes the new baseline; modify mode and m_chosenId are kept.
        m_loaded = r >= 0 ? records.row(r) : QStringList();
        return;
    }
    // A refusal keeps modify mode and the typed values, and moves the focus to the input the
    // refusal names.
    if (!outcome.ok()) {
        InputControls controls;
        for (const EditField& f : m_table.fields)
            controls.emplace_back(f.input, f.control);
        focusRefused(this, outcome, controls);
        return;
    }
    render();
    endModify(m_table.emptiesTexts);
}

void ListEditScreen::deleteRow(qsizetype row) {
    const QString id = m_list->list().key(row);
    const QString question = QStringLiteral("您确定删除%1“%2”（%3）吗？")
                                 .arg(m_table.kind, m_list->list().cell(row, 1).trimmed(), id)
                             + m_table.deleteNote;
    if (!prompter().ask(question, shell::Prompter::Default::No))
        return;
    if (!show(m_table.remove(store(), id)))
        return;
    // Deleting the chosen record always ends a modification. Deleting another one ends it only
    // when the table sets anyDeletionEndsModify.
    if (m_modifying && (m_table.anyDeletionEndsModify || m_chosenId == id))
        endModify(m_table.emptiesTexts);
    render();
}

} // namespace org
