#include "experts/rules/ExpertRules.h"

#include "experts/rules/ExpertLog.h"
#include "data/ValueHelpers.h"
#include "rules/Attempt.h"
#include "rules/FieldLimits.h"

namespace rules::experts {

using data::tables::expertMsg;

namespace {
const QString kNoRecord = QStringLiteral("没有匹配的记录！");
constexpr int kFirstClippedPosition = 22;

// The checks every save of an entry makes: the right first, then the name.
Outcome checkEntry(bool allowed, const ExpertEntry& entry) {
    if (!allowed)
        return Outcome::forbidden(noRightText());
    if (entry.name().isEmpty())
        return Outcome::refused(QStringLiteral("请输入专家姓名！"), kNameInput);
    // The texts from position 22 on are clipped to their fields as they
    // always were; the ones before are stored as typed, so one longer than its
    // field is refused rather than cut.
    for (const ExpertField& f : expertFields()) {
        if (f.pos >= kFirstClippedPosition || (f.input != Input::Text && f.input != Input::LongText))
            continue;
        const QString input = f.pos == kNamePosition ? kNameInput : f.control;
        const QString caption = QString(f.caption).remove(QLatin1Char(' ')).remove(QChar(0xFF1A));
        if (Outcome fits = checkLength(expertMsg, f.field, entry.text[size_t(f.pos)], caption, input); !fits.ok())
            return fits;
    }
    return Outcome::done();
}

// Adds the entry as a new expert; for a temporary one with his log row and
// his place on `drawn`.
Outcome add(data::DataStore& store, const Actor& actor, const ExpertEntry& entry, DrawnList* drawn,
            const AlsoWrite& alsoWrite = {}) {
    if (Outcome checked = checkEntry(mayAddExperts(actor), entry); !checked.ok())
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
        return Outcome::done(QStringLiteral("增加成功。"));
    });
}
} // namespace

bool mayChangeExperts(const Actor& actor) { return actor.is(Role::Administrator); }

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
    if (Outcome checked = checkEntry(mayChangeExperts(actor), entry); !checked.ok())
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
