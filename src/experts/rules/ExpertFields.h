#pragma once
// The 29 positions of the expert record: one table that the editor, the
// modify screen and the detail screen are all built from. Each position has
// its caption, the kind of input, the list it offers and the expert_msg field
// it is stored in (whose byte limit the schema holds). And the record itself:
// the 31 stored values built from what was entered at the positions.

#include "data/DataStore.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace rules::experts {

enum class Input {
    Text, // one-line text box txtDis(n)
    LongText, // several-line text box txtDis(n)
    Fixed, // fixed items, the item text is stored
    Lookup, // names of a lookup table from its second row; code = 1-based position
    Area, // like Lookup over resource_area; drives the province list
    Province, // provinces of the chosen area; code = the province's row number
    Category, // every expert category; code = 1-based position (row + 1)
};

using CacheMember = const data::TableDef*; // the lookup table whose cache offers the names

struct ExpertField {
    int pos; // 0..28, also the index of labDis(n) / txtDis(n)
    QString caption;
    Input input;
    QString control; // object name of the input
    QStringList items; // Fixed only
    CacheMember source; // Lookup, Area, Province, Category
    int codeWidth; // digits of the stored code
    QString field; // expert_msg field
};

inline constexpr int kExpertPositions = 29;
// Positions the forms treat on their own.
inline constexpr int kNamePosition = 0;
inline constexpr int kStatusPosition = 1;
inline constexpr int kNaturePosition = 2;
inline constexpr int kStarPosition = 3;
inline constexpr int kSexPosition = 4;
inline constexpr int kBirthPosition = 5;
inline constexpr int kAreaPosition = 6;
inline constexpr int kProvincePosition = 7;
inline constexpr int kGraduatePosition = 10;
inline constexpr int kCompanyPosition = 12;
inline constexpr int kMobilePosition = 21;

const std::vector<ExpertField>& expertFields();
const ExpertField& expertField(int pos);
// The caption as messages name the field: "出生时间" for "出生时间：".
QString fieldName(const ExpertField& f);

// Items a list of the editor offers (not the province list, which follows the area).
QStringList offeredItems(const ExpertField& f, const data::DataStore& store);
// The code stored for the list item at `index`; no item chosen (-1) gives
// position 0, the code ("00", "0000") of a list left empty.
QString codeForItem(const ExpertField& f, int index);
// The list item a stored code selects; -1 (none, the list shows "请选择") for
// codes that name no item: blank, not a number, 0 or beyond the list.
int itemForCode(const ExpertField& f, const QString& code, int itemCount);

// What the detail screen shows for a position: the stored text, or the name a
// code stands for (empty when it names no row).
QString shownValue(const ExpertField& f, const data::DataStore& store, qsizetype expertRow);

// The status, nature, sex and star items of the editor.
const QStringList& statusItems();
const QStringList& natureItems();
const QStringList& sexItems();
inline QString temporaryNature() { return QStringLiteral("临时"); }

// What was entered at the 29 positions of the form, by position.
struct ExpertEntry {
    ExpertEntry() { chosen.fill(-1); }
    // The trimmed text of a text position.
    std::array<QString, kExpertPositions> text;
    // The item chosen in a list position, -1 for none; for the province its
    // place among the provinces of the chosen area.
    std::array<int, kExpertPositions> chosen;
    // Entered on the editor, which requires some lists to be chosen (see
    // checkChoices in ExpertRules.h); programs that store experts leave it off.
    bool fromEditor = false;

    const QString& name() const { return text[0]; }
};

// The 31 expert_msg values in field order: Id empty, empty texts as " ",
// list items as their text or code (a list left empty as " " or its code
// 0), the mobile number without the blanks and dashes typed in it, and
// `regDate` as the registration date.
QStringList expertRecord(const ExpertEntry& entry, const QString& regDate);

} // namespace rules::experts
