/*
 * Builds the expert input form from the field table and moves values between its boxes, the cached
 * register and an ExpertEntry. buildExpertGrid places each field's caption and the box its
 * callback makes. ExpertForm's callback appends each box to m_inputs in the order expertFields()
 * gives, and input(pos) and combo(pos) read them back by position. fillLists must run before clear
 * or showExpert, because both choose indexes in the lists it fills. m_loading is raised around
 * every programmatic change, so the area handler does not rebuild the province list while values
 * are being loaded.
 */
#include "experts/screens/ExpertForm.h"

#include "data/ValueHelpers.h"
#include "experts/rules/ExpertRules.h"
#include "lists/PagedList.h"
#include "shell/Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace experts {

using namespace rules::experts;

namespace {
const QString kChoose = QStringLiteral("请选择");
} // namespace

// Uses four columns: side 0 fills columns 0 and 1, side 1 fills columns 2 and 3. For the fields
// Text, Text, LongText, Text, row 0 holds the two texts, the long text takes row 1 across columns
// 1 to 3, and the last text starts row 2 at side 0.
void buildExpertGrid(QWidget* parent, QGridLayout* grid, const std::function<QWidget*(const ExpertField&)>& makeInput) {
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    int side = 0;
    for (const ExpertField& f : expertFields()) {
        QLabel* caption = shell::namedLabel(shell::indexedName(QStringLiteral("labDis"), f.pos), f.caption, parent);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QWidget* box = makeInput(f);
        if (f.input == Input::LongText) {
            // A half-filled row is closed first, so a long text never starts over the right half.
            if (side != 0) {
                ++row;
                side = 0;
            }
            caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
            grid->addWidget(caption, row, 0);
            grid->addWidget(box, row, 1, 1, 3);
            ++row;
            continue;
        }
        grid->addWidget(caption, row, side * 2);
        grid->addWidget(box, row, side * 2 + 1);
        if (++side == 2) {
            side = 0;
            ++row;
        }
    }
    // Only the box columns stretch, so the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

// Any other kind of widget, such as a list, reads as an empty string.
QString inputText(const QWidget* box) {
    if (auto* e = qobject_cast<const QLineEdit*>(box))
        return e->text().trimmed();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(box))
        return p->toPlainText().trimmed();
    return QString();
}

// Widgets of any other kind are left unchanged.
void setInputText(QWidget* box, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        e->setText(text);
        // Moves the cursor back to the start, so a long value shows its beginning rather than its
        // end.
        e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(box)) {
        p->setPlainText(text);
    }
}

ExpertForm::ExpertForm(const data::DataStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    buildExpertGrid(this, grid, [this](const ExpertField& f) -> QWidget* {
        QWidget* w = nullptr;
        switch (f.input) {
        case Input::Text:
            w = shell::namedEdit(f.control, this);
            break;
        case Input::LongText: {
            auto* p = new QPlainTextEdit(this);
            p->setObjectName(f.control);
            p->setTabChangesFocus(true);
            // The height is three text lines plus a margin.
            p->setFixedHeight(p->fontMetrics().lineSpacing() * 3 + 12);
            w = p;
            break;
        }
        // Every list kind, including the area and province lists, gets a combo box here.
        default: {
            QComboBox* c = shell::namedChoice(f.control, this);
            // A list starts with nothing chosen; it then shows this.
            c->setPlaceholderText(kChoose);
            w = c;
            break;
        }
        }
        // The position of a box in m_inputs is its index in the order the grid builder visits the
        // table.
        m_inputs.push_back(w);
        return w;
    });
    // The star rating stands out in red.
    if (QComboBox* star = combo(kStarPosition)) {
        QPalette p = star->palette();
        p.setColor(QPalette::ButtonText, lists::kRedColor);
        p.setColor(QPalette::Text, lists::kRedColor);
        star->setPalette(p);
    }
    // The area list is the only one with a handler; a change made by the user refills the province
    // list.
    connect(combo(kAreaPosition), &QComboBox::currentIndexChanged, this, &ExpertForm::areaChosen);
}

void ExpertForm::fillLists() {
    m_loading = true;
    for (const ExpertField& f : expertFields()) {
        if (f.input == Input::Text || f.input == Input::LongText)
            continue;
        QComboBox* c = combo(f.pos);
        c->clear();
        // Until an area is chosen, the province list holds every row of resourceProvince from row
        // 1 on, with row 0 skipped.
        if (f.input == Input::Province) {
            // Every province until an area is chosen.
            for (qsizetype r = 1; r < m_store.resourceProvince.count(); ++r)
                c->addItem(m_store.resourceProvince.value(r, QStringLiteral("Name")));
        } else {
            c->addItems(offeredItems(f, m_store));
        }
        // An index of -1 leaves the placeholder shown.
        c->setCurrentIndex(-1);
    }
    m_loading = false;
}

void ExpertForm::fillProvinces(int areaIndex) {
    QComboBox* provinces = combo(kProvincePosition);
    // The caller's flag is restored afterwards, so a call made from clear or showExpert leaves
    // m_loading raised until that caller ends.
    const bool was = m_loading;
    m_loading = true;
    provinces->clear();
    // List index 0 is area code 1, hence the +1. A negative index, meaning nothing chosen, leaves
    // the province list empty.
    if (areaIndex >= 0)
        provinces->addItems(data::FillProvinces(m_store.resourceProvince, areaIndex + 1, false));
    provinces->setCurrentIndex(-1);
    m_loading = was;
}

void ExpertForm::areaChosen(int index) {
    if (!m_loading)
        fillProvinces(index);
}

void ExpertForm::clear(bool temporary) {
    m_loading = true;
    for (const ExpertField& f : expertFields()) {
        // The province list is not reset in this loop. The area list is set to -1 here, so
        // fillProvinces at the end empties the province list.
        QWidget* w = input(f.pos);
        if (f.input == Input::Text || f.input == Input::LongText)
            setInputText(w, QString());
        else if (f.input != Input::Province)
            combo(f.pos)->setCurrentIndex(-1);
    }
    // A temporary expert is drawn at once: "临时" and "启用", not to be changed.
    QComboBox* nature = combo(kNaturePosition);
    // The nature index is the position of temporaryNature() within natureItems(); the status index
    // is 0.
    nature->setCurrentIndex(temporary ? int(natureItems().indexOf(temporaryNature())) : -1);
    nature->setEnabled(!temporary);
    QComboBox* status = combo(kStatusPosition);
    status->setCurrentIndex(temporary ? 0 : -1);
    status->setEnabled(!temporary);
    fillProvinces(combo(kAreaPosition)->currentIndex());
    m_loading = false;
}

void ExpertForm::showExpert(qsizetype row) {
    m_loading = true;
    for (const ExpertField& f : expertFields()) {
        const QString stored = m_store.expertMsg.value(row, f.field);
        QWidget* w = input(f.pos);
        switch (f.input) {
        case Input::Text:
        case Input::LongText:
            // A blank stored for an empty value shows as an empty box.
            setInputText(w, stored.trimmed().isEmpty() ? QString() : stored);
            break;
        case Input::Fixed: {
            // A blank shows as nothing chosen.
            combo(f.pos)->setCurrentIndex(combo(f.pos)->findText(stored.trimmed()));
            break;
        }
        case Input::Lookup:
        case Input::Area:
        case Input::Category: {
            QComboBox* c = combo(f.pos);
            // itemForCode is given the list's size along with the stored code, which lets it rule
            // out codes past the end.
            c->setCurrentIndex(itemForCode(f, stored, int(c->count())));
            if (f.input == Input::Area)
                fillProvinces(c->currentIndex());
            break;
        }
        case Input::Province: {
            // The province list now holds the provinces of the shown area.
            const QList<int>& rows = data::provinceRows(combo(kAreaPosition)->currentIndex() + 1);
            // The stored province code is looked up among the rows of the shown area, and its
            // place there is the list index. With rows {4, 7, 9} and a stored 7, the index is 1. A
            // code outside the area gives -1, and an index past the list's end also shows nothing
            // chosen.
            const qsizetype code = data::codeNumber(stored);
            QComboBox* c = combo(f.pos);
            const int index = int(rows.indexOf(int(code)));
            c->setCurrentIndex(index < c->count() ? index : -1);
            break;
        }
        }
    }
    m_loading = false;
}

// Texts go into text and list indexes into chosen, both by position. A list with nothing chosen
// gives -1.
ExpertEntry ExpertForm::entry() const {
    ExpertEntry e;
    e.fromEditor = true;
    for (const ExpertField& f : expertFields()) {
        if (f.input == Input::Text || f.input == Input::LongText)
            e.text[size_t(f.pos)] = inputText(input(f.pos));
        else
            e.chosen[size_t(f.pos)] = combo(f.pos)->currentIndex();
    }
    return e;
}

QString ExpertForm::name() const { return inputText(input(kNamePosition)); }

void ExpertForm::focusName() { input(kNamePosition)->setFocus(); }

// Other boxes are matched by object name, which is the control name set when the box was made. An
// empty name matches nothing. If several boxes share a name, the last one keeps the focus.
void ExpertForm::focusInput(const QString& name) {
    if (name == rules::experts::kNameInput) {
        focusName();
        return;
    }
    for (QWidget* box : m_inputs)
        if (box && !name.isEmpty() && box->objectName() == name)
            box->setFocus();
}

} // namespace experts
