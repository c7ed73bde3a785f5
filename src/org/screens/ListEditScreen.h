#pragma once
// The list-and-edit screen the organisation's records share: the records'
// list with "[修改]" and "[删除]" on each row, and one editing frame (fraAdd,
// cmdAddUpd) that adds a record or, after "[修改]", changes the chosen one.
// Each screen is a table: its inputs, its list and the rules that save and
// delete.

#include "lists/PagedList.h"
#include "rules/Outcome.h"
#include "shell/Screen.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <vector>

namespace org {

// One input of the editing frame.
struct EditField {
    enum class Kind { Text, Choice };
    QString input; // the rule's input member it feeds, as refusals name it
    QString field; // the record's field it shows after "[修改]"
    QString control; // object name of the text box or pick-list
    QString label; // object name of its caption
    QString caption;
    Kind kind = Kind::Text;
    int row = 0; // place in the frame: grid row and caption/input pair
    int pair = 0;
    int span = 1; // pairs it spans
    // A pick-list's entry for a stored value; by default the entry whose Id
    // (item data) is the value.
    std::function<int(const QComboBox&, const QString&)> entryOf = {};

    static EditField text(const char* input, const char* field, const char* control, const char* label,
                          const char* caption, int row, int pair, int span = 1);
    static EditField choice(const char* input, const char* field, const char* control, const char* label,
                            const char* caption, int row, int pair);
};

// Trimmed value of each input, by its `input` name: a text box's text, a
// pick-list's item data (empty when nothing is chosen).
using FieldValues = QHash<QString, QString>;

struct ListEditTable {
    QString screen; // object name
    QString title;
    const data::TableDef* records = nullptr; // the list shows its cache unless the screen filters it
    QString header; // the list's header; each row has "[修改]" and "[删除]"
    // What a record is called in the question before a deletion ("部门"):
    // "您确定删除部门“<name>”（<Id>）吗？", the name from list column 1;
    // `deleteNote` follows it when given (what else goes with the record).
    QString kind;
    QString deleteNote;
    QList<int> columnStretch; // one per list column
    std::vector<EditField> fields;
    std::vector<int> pairStretch; // stretch of each pair's input column
    int buttonRow = 0; // grid cell of cmdAddUpd, at its right end
    int buttonColumn = 0;
    // Whether a save, and a deletion that ends a modification, empty the
    // text boxes; and whether any deletion ends a modification (the list's
    // positions change) or only the chosen record's.
    bool emptiesTexts = false;
    bool anyDeletionEndsModify = false;
    // The rules: save adds when `id` is empty, else changes record `id`,
    // which the screen showed as `loaded`.
    std::function<rules::Outcome(data::DataStore&, const QString& id, const QStringList& loaded, const FieldValues&)>
        save;
    std::function<rules::Outcome(data::DataStore&, const QString& id)> remove;
};

class ListEditScreen : public shell::Screen {
    Q_OBJECT
public:
    ListEditScreen(shell::Session& session, ListEditTable table, QWidget* parent = nullptr);

    bool modifying() const { return m_modifying; }
    QString chosenId() const { return m_chosenId; }

protected:
    void load() override;
    // Fills the pick-lists of the frame (before the first list is shown).
    virtual void fillChoices() {}
    // The rows the list shows; column 0 is the record's Id.
    virtual lists::WorkingList shownRows() const;

    void render();
    QComboBox* choice(const QString& control) const;

private:
    void chooseForModify(qsizetype row);
    void deleteRow(qsizetype row);
    void addOrModify();
    void endModify(bool emptyTexts);

    ListEditTable m_table;
    lists::PagedList* m_list;
    QGroupBox* m_fraAdd;
    QPushButton* m_cmdAddUpd;
    std::vector<QWidget*> m_inputs; // one per field, in table order

    bool m_modifying = false;
    QStringList m_loaded; // the row chosen for modification, as it was shown
    QString m_chosenId; // the record "[修改]" was clicked on
};

} // namespace org
