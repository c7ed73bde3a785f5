#include "experts/rules/ExpertRules.h"

#include "experts/rules/ExpertLog.h"
#include "data/ValueHelpers.h"
#include "rules/Attempt.h"
#include "rules/FieldLimits.h"
#include "rules/Validation.h"

namespace rules::experts {

using data::tables::expertMsg;

namespace {
const QString kNoRecord = QStringLiteral("没有匹配的记录！");
constexpr int kFirstClippedPosition = 22;

// The typed dates and the mobile number: real ones, or empty.
Outcome checkValues(const ExpertEntry& entry) {
    const struct {
        int pos;
        QString (*problem)(const QString&);
    } checks[] = {
        {kBirthPosition, [](const QString& t) { return birthDateProblem(t); }},
        {kGraduatePosition, [](const QString& t) { return pastDateProblem(t); }},
        {kMobilePosition, &mobileProblem},
    };
    for (const auto& c : checks) {
        const ExpertField& f = expertField(c.pos);
        const QString& typed = entry.text[size_t(c.pos)];
        if (Outcome checked = refuseTyped(fieldName(f), typed, c.problem(typed), f.control); !checked.ok())
            return checked;
    }
    return Outcome::done();
}

// The checks every save of an entry makes: the right first, then the name.
Outcome checkEntry(bool allowed, const ExpertEntry& entry, bool temporary) {
    if (!allowed)
        return Outcome::forbidden(noRightText());
    if (entry.name().isEmpty())
        return Outcome::refused(QStringLiteral("请输入专家姓名！"), kNameInput);
    if (entry.fromEditor)
        if (Outcome chosen = checkChoices(entry, temporary); !chosen.ok())
            return chosen;
    // The texts from position 22 on are clipped to their fields as they
    // always were; the ones before are stored as typed, so one longer than its
    // field is refused rather than cut.
    for (const ExpertField& f : expertFields()) {
        if (f.pos >= kFirstClippedPosition || (f.input != Input::Text && f.input != Input::LongText))
            continue;
        const QString input = f.pos == kNamePosition ? kNameInput : f.control;
        if (Outcome fits = checkLength(expertMsg, f.field, entry.text[size_t(f.pos)], fieldName(f), input); !fits.ok())
            return fits;
    }
    return checkValues(entry);
}

// A birth date as a span of days when it is a date, else its text.
std::pair<QString, QString> birthKey(const QString& text) {
    if (const std::optional<TypedDate> d = parseTypedDate(text))
        return {d->first.toString(Qt::ISODate), d->last.toString(Qt::ISODate)};
    return {text.trimmed(), QString()};
}

// The expert of the register (other than `exceptId`) the entry describes
// by the rule the import finds experts by: the same name and mobile number,
// or the same name, birth date and company, none of them blank. Refused,
// naming him, when there is one.
Outcome checkSamePerson(const data::DataStore& store, const ExpertEntry& entry, const QString& exceptId) {
    const data::CachedTable& experts = store.expertMsg;
    const QString name = entry.name();
    const QString mobile = mobileDigits(entry.text[kMobilePosition]);
    const QString birth = entry.text[kBirthPosition];
    const QString company = entry.text[kCompanyPosition];
    const int cName = experts.column(QStringLiteral("Name"));
    const int cId = experts.column(QStringLiteral("Id"));
    for (qsizetype r = 0; r < experts.count(); ++r) {
        if (experts.at(r, cName).trimmed() != name || experts.at(r, cId) == exceptId)
            continue;
        QString same;
        if (!mobile.isEmpty() && mobileDigits(experts.value(r, QStringLiteral("Mobile"))) == mobile)
            same = QStringLiteral("姓名和手机号码");
        else if (!birth.isEmpty() && !company.isEmpty()
                 && birthKey(experts.value(r, QStringLiteral("birth_date"))) == birthKey(birth)
                 && experts.value(r, QStringLiteral("Company_name")).trimmed() == company)
            same = QStringLiteral("姓名、出生时间和工作单位");
        if (!same.isEmpty())
            return Outcome::refused(QStringLiteral("专家库中已有专家“%1”（编号 %2），%3都相同，不能重复登记同一位专家。")
                                        .arg(name, experts.at(r, cId), same),
                                    kNameInput);
    }
    return Outcome::done();
}

// Adds the entry as a new expert; for a temporary one with his log row and
// his place on `drawn`.
Outcome add(data::DataStore& store, const Actor& actor, const ExpertEntry& entry, DrawnList* drawn,
            const AlsoWrite& alsoWrite = {}) {
    if (Outcome checked = checkEntry(mayAddExperts(actor), entry, drawn != nullptr); !checked.ok())
        return checked;
    if (Outcome checked = checkSamePerson(store, entry, {}); !checked.ok())
        return checked;
    return attempt([&] {
        QStringList values = expertRecord(entry, data::storedDate());
        if (drawn)
            values[expertMsg.fieldIndex(QStringLiteral("Is_temp"))] = temporaryNature();
        {
            data::Work work(store);
            values[0] = work.nextExpertId();
            work.insert(expertMsg, values);
            if (drawn)
                addLogRows(work, {values[0]}, QStringLiteral("被抽取"));
            if (alsoWrite)
                alsoWrite(work, values[0]);
            work.commit();
        }
        if (drawn)
            drawn->push_back(DrawnExpert::of(store, values));
        return Outcome::done(
            QStringLiteral("增加成功。专家“%1”的编号为 %2。").arg(values[expertMsg.fieldIndex(QStringLiteral("Name"))], values[0]));
    });
}
} // namespace

bool mayChangeExperts(const Actor& actor) { return actor.is(Role::Administrator); }

Outcome checkChoices(const ExpertEntry& entry, bool temporary) {
    for (int pos : {kStatusPosition, kNaturePosition, kSexPosition}) {
        if (temporary && pos == kNaturePosition)
            continue;
        const ExpertField& f = expertField(pos);
        if (entry.chosen[size_t(pos)] < 0)
            return Outcome::refused(QStringLiteral("请选择%1！").arg(fieldName(f)), f.control);
    }
    if (entry.chosen[kAreaPosition] >= 0 && entry.chosen[kProvincePosition] < 0)
        return Outcome::refused(QStringLiteral("请选择省份！"), expertField(kProvincePosition).control);
    return Outcome::done();
}

bool mayAddExperts(const Actor& actor) { return actor.is(Role::Administrator) || actor.is(Role::ProjectManager); }

Outcome addExpert(data::DataStore& store, const Actor& actor, const ExpertEntry& entry) {
    return add(store, actor, entry, nullptr);
}

Outcome addTemporaryExpert(data::DataStore& store, const Actor& actor, const ExpertEntry& entry, DrawnList& drawn,
                           const AlsoWrite& alsoWrite) {
    return add(store, actor, entry, &drawn, alsoWrite);
}

Outcome modifyExpert(data::DataStore& store, const Actor& actor, const QString& id, const ExpertEntry& entry,
                     const QStringList& loaded) {
    if (Outcome checked = checkEntry(mayChangeExperts(actor), entry, false); !checked.ok())
        return checked;
    if (Outcome checked = checkSamePerson(store, entry, id); !checked.ok())
        return checked;
    const QStringList values = expertRecord(entry, data::storedDate());
    data::Criteria set;
    for (size_t i = 1; i < expertMsg.fields.size(); ++i)
        set.push_back({expertMsg.fields[i].name, values.at(qsizetype(i))});
    return attempt([&] {
        data::EditResult edit = data::EditResult::Gone;
        if (!id.isEmpty()) {
            data::Work work(store);
            edit = work.updateLoaded(expertMsg, id, loaded, set);
            if (edit == data::EditResult::Done)
                work.commit();
        }
        // Refused, the register is read anew: the screen shows what is stored.
        if (edit != data::EditResult::Done)
            store.catchUp({expertMsg.name});
        if (edit == data::EditResult::Changed)
            return Outcome::forbidden(kChangedByOthers);
        if (edit == data::EditResult::Gone)
            return Outcome::forbidden(kNoRecord);
        return Outcome::done(QStringLiteral("修改成功。"));
    });
}

Outcome checkDeletion(const Actor& actor, const QStringList& ids) {
    if (!mayChangeExperts(actor))
        return Outcome::forbidden(noRightText());
    if (ids.isEmpty())
        return Outcome::refused(QStringLiteral("请您至少选择一条记录！"));
    return Outcome::done();
}

Outcome deleteExperts(data::DataStore& store, const Actor& actor, const QStringList& ids) {
    if (Outcome checked = checkDeletion(actor, ids); !checked.ok())
        return checked;
    return attempt([&] {
        bool missing = false;
        {
            data::Work work(store);
            for (const QString& id : ids)
                if (work.remove(expertMsg, {{QStringLiteral("Id"), id}}) == 0) {
                    missing = true;
                    break;
                }
            if (!missing) {
                for (const QString& id : ids)
                    work.remove(data::tables::linkProAppraise, {{QStringLiteral("User_Id"), id}});
                work.commit();
            }
        }
        if (missing) // the register is read anew: the screen shows what is stored
            store.catchUp({expertMsg.name, data::tables::linkProAppraise.name});
        return missing ? Outcome::forbidden(kNoRecord) : Outcome::done();
    });
}

} // namespace rules::experts
