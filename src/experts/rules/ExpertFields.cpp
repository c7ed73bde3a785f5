/*
 * Defines the fixed table of 29 expert positions and converts between what the editor offers, what
 * expert_msg stores and what the detail screen shows. offeredItems supplies the list items.
 * codeForItem and itemForCode map between 0-based items and 1-based stored codes, and shownValue
 * turns a stored code back into a name. expertRecord assembles the 31 stored values from an
 * ExpertEntry.
 */
#include "experts/rules/ExpertFields.h"

#include "data/ValueHelpers.h"
#include "rules/Validation.h"

namespace rules::experts {

using data::DataStore;

const QStringList& statusItems() {
    static const QStringList items{QStringLiteral("启用"), QStringLiteral("停用")};
    return items;
}

const QStringList& natureItems() {
    static const QStringList items{QStringLiteral("正式"), QStringLiteral("临时")};
    return items;
}

const QStringList& sexItems() {
    static const QStringList items{QStringLiteral("男"), QStringLiteral("女")};
    return items;
}

const std::vector<ExpertField>& expertFields() {
    using I = Input;
    // Text positions have the control txtDis(pos), no items, no source and code width 0.
    auto text = [](int pos, const char16_t* caption, const char* field, I kind = I::Text) {
        return ExpertField{pos, QString::fromUtf16(caption), kind, QStringLiteral("txtDis(%1)").arg(pos), {}, nullptr,
                           0,   QString::fromLatin1(field)};
    };
    auto list = [](int pos, const char16_t* caption, I kind, const char* control, CacheMember source, int width,
                   const char* field, QStringList items = {}) {
        return ExpertField{
            pos,   QString::fromUtf16(caption), kind, QString::fromLatin1(control), std::move(items), source,
            width, QString::fromLatin1(field)};
    };
    // Built once on first use. Entries are listed in pos order, so index pos holds position pos.
    static const std::vector<ExpertField> fields{
        text(0, u"专家姓名：", "Name"),
        list(1, u"专家状态：", I::Fixed, "com_Sta", nullptr, 0, "Status", statusItems()),
        list(2, u"专家性质：", I::Fixed, "com_Lin", nullptr, 0, "Is_temp", natureItems()),
        list(3, u"专家星级：", I::Fixed, "com_Star", nullptr, 0, "star_number", data::starRatings()),
        list(4, u"性    别：", I::Fixed, "com_Sex", nullptr, 0, "Sex", sexItems()),
        text(5, u"出生时间：", "birth_date"),
        list(6, u"地    区：", I::Area, "com_Area", &data::tables::resourceArea, 2, "area_id"),
        list(7, u"省    份：", I::Province, "com_Province", &data::tables::resourceProvince, 2, "province_id"),
        list(8, u"学    历：", I::Lookup, "com_Degree", &data::tables::resourceDegree, 2, "degree_type_id"),
        text(9, u"毕业院校：", "school_name"),
        text(10, u"毕业时间：", "graduate_date"),
        text(11, u"所学专业：", "Profession"),
        text(12, u"工作单位：", "Company_name"),
        text(13, u"职    位：", "Position"),
        list(14, u"职    称：", I::Lookup, "com_Zhicheng", &data::tables::resourceZhicheng, 2, "zhicheng_id"),
        text(15, u"从事专业：", "cong_shi_zhuanye"),
        list(16, u"专家类别：", I::Category, "com_EType", &data::tables::expertType, 4, "type_Id"),
        list(17, u"参评类别：", I::Lookup, "com_PType", &data::tables::resourceType, 4, "resource_type_Id"),
        list(18, u"参评专业：", I::Lookup, "com_Industry", &data::tables::resourceIndustry, 4, "resource_industry_Id"),
        text(19, u"电话号码：", "Telephone"),
        text(20, u"传    真：", "Telefax"),
        text(21, u"手机号码：", "Mobile"),
        text(22, u"邮    编：", "Zip_code"),
        text(23, u"创 建 者：", "creator"),
        text(24, u"电子邮件：", "email"),
        text(25, u"地    址：", "Address"),
        text(26, u"工作简历：", "Resume", I::LongText),
        text(27, u"工程业绩：", "Main_project", I::LongText),
        text(28, u"主要著作：", "Zhu_zuo", I::LongText),
    };
    return fields;
}

// vector::at throws std::out_of_range for positions outside 0..28.
const ExpertField& expertField(int pos) { return expertFields().at(size_t(pos)); }

// Removes the spaces and the full-width colon: "性    别：" gives "性别".
QString fieldName(const ExpertField& f) { return QString(f.caption).remove(QLatin1Char(' ')).remove(QChar(0xFF1A)); }

QStringList offeredItems(const ExpertField& f, const DataStore& store) {
    switch (f.input) {
    case Input::Fixed:
        return f.items;
    case Input::Lookup:
    case Input::Area:
    case Input::Category: {
        // The lookup tables' first row is the catch-all entry, never offered
        // for a record; expert categories have none.
        const data::CachedTable& table = store.cacheOf(*f.source);
        QStringList names;
        // For lookup tables item i is row i + 1, because row 0 is skipped; for categories item i
        // is row i.
        for (qsizetype r = f.input == Input::Category ? 0 : 1; r < table.count(); ++r)
            names << table.value(r, QStringLiteral("Name"));
        return names;
    }
    case Input::Text:
    case Input::LongText:
    // The province list depends on the chosen area, so it is not offered here.
    case Input::Province:
        break;
    }
    return {};
}

// Any index of -1 or below gives position 0. Index 2 of a two-digit list gives position 3.
QString codeForItem(const ExpertField& f, int index) { return data::PositionCode(qMax(index, -1) + 1, f.codeWidth); }

int itemForCode(const ExpertField& f, const QString& code, int itemCount) {
    Q_UNUSED(f);
    const qsizetype c = data::codeNumber(code);
    // The inverse of codeForItem: code 3 selects item 2. Codes below 1 or above itemCount give -1.
    return c >= 1 && c <= itemCount ? int(c - 1) : -1;
}

QString shownValue(const ExpertField& f, const DataStore& store, qsizetype expertRow) {
    const QString& stored = store.expertMsg.value(expertRow, f.field);
    switch (f.input) {
    case Input::Text:
    case Input::LongText:
    case Input::Fixed:
        return stored;
    case Input::Lookup:
    case Input::Area:
    case Input::Province:
        return data::nameAtCode(store.cacheOf(*f.source), stored);
    case Input::Category:
        // Category codes are row + 1, while the other lookup codes equal the row, since their
        // items start at row 1. Hence the extra argument here.
        return data::nameAtCode(store.cacheOf(*f.source), stored, 1);
    }
    // Reached only for a value outside the Input enum.
    return stored;
}

QStringList expertRecord(const ExpertEntry& entry, const QString& regDate) {
    const data::TableDef& table = data::tables::expertMsg;
    // 29 positions fill 29 of the 31 fields; the other two are Id, cleared below, and Reg_date,
    // set at the end.
    QStringList values(qsizetype(table.fields.size()), QStringLiteral(" "));
    values[0] = QString();
    // Read once; the province code is built from the area item and the province's place within
    // that area.
    const int area = entry.chosen[kAreaPosition];
    for (const ExpertField& f : expertFields()) {
        const int chosen = entry.chosen[size_t(f.pos)];
        QString value;
        switch (f.input) {
        case Input::Text:
        case Input::LongText:
            value = data::orBlank(f.pos == kMobilePosition ? rules::mobileDigits(entry.text[size_t(f.pos)])
                                                           : entry.text[size_t(f.pos)]);
            break;
        case Input::Fixed:
            // No choice (-1) gives an empty text from value(), which orBlank then stores as blank.
            value = data::orBlank(f.items.value(chosen));
            break;
        case Input::Lookup:
        case Input::Area:
        case Input::Category:
            value = codeForItem(f, chosen);
            break;
        case Input::Province:
            // With no province chosen the code is position 0 at the field's width.
            value = chosen >= 0 ? data::ProvinceCode(area + 1, chosen + 1) : data::PositionCode(0, f.codeWidth);
            break;
        }
        // Stored by the field's index in expert_msg, not by position number.
        values[table.fieldIndex(f.field)] = value;
    }
    values[table.fieldIndex(QStringLiteral("Reg_date"))] = regDate;
    return values;
}

} // namespace rules::experts
