#pragma once
// The 29 positions of the expert record: one table that the editor, the
// modify screen and the detail screen are all built from. Each position has
// its caption, the kind of input, the list it offers, the expert_msg field it
// is stored in and the byte limit it is clipped to.

#include "data/DataStore.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace experts {

enum class Input {
    Text, // one-line text box txtDis(n)
    LongText, // several-line text box txtDis(n)
    Fixed, // fixed items, the item text is stored
    Lookup, // names of a lookup table from its second row; code = 1-based position
    Area, // like Lookup over resource_area; drives the province list
    Province, // provinces of the chosen area; code = the province's row number
    Category, // every expert category; code = 1-based position (row + 1)
};

using CacheMember = data::CachedTable data::DataStore::*;

struct ExpertField {
    int pos; // 0..28, also the index of labDis(n) / txtDis(n)
    QString caption;
    Input input;
    QString control; // object name of the input
    QStringList items; // Fixed only
    CacheMember source; // Lookup, Area, Province, Category
    int codeWidth; // digits of the stored code
    QString field; // expert_msg field
    int clip; // byte limit; 0 = stored as entered
};

const std::vector<ExpertField>& expertFields();
const ExpertField& expertField(int pos);

// Items a list of the editor offers (not the province list, which follows the area).
QStringList offeredItems(const ExpertField& f, const data::DataStore& store);
// The code stored for the list item at `index` (-1 for an empty list gives position 0).
QString codeForItem(const ExpertField& f, int index);
// The list item a stored code selects; 0 (the first item) for codes that name
// no item: blank, not a number, 0 or beyond the list.
int itemForCode(const ExpertField& f, const QString& code, int itemCount);

// What the detail screen shows for a position: the stored text, or the name a
// code stands for (empty when it names no row).
QString shownValue(const ExpertField& f, const data::DataStore& store, qsizetype expertRow);

// The status, nature, sex and star items of the editor.
const QStringList& statusItems();
const QStringList& natureItems();
const QStringList& sexItems();
inline QString temporaryNature() { return QStringLiteral("临时"); }

} // namespace experts
