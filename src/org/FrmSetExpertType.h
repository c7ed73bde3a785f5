#pragma once
// Expert categories: the list of categories with one editing frame that adds
// a category or, after "[修改]", changes the chosen one. Experts name their
// category by its position, so a deletion keeps every expert's category.

#include "lists/PagedList.h"
#include "shell/Screen.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace org {

class FrmSetExpertType : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmSetExpertType(shell::Session& session, QWidget* parent = nullptr);

    bool modifying() const { return m_modifying; }

protected:
    void load() override;

private:
    void renderCategories();
    void chooseForModify(qsizetype row);
    void deleteRow(qsizetype row);
    void addOrModify();
    void backToAdding();

    lists::PagedList* m_list;
    QGroupBox* m_fraAdd;
    QLineEdit* m_txtName;
    QLineEdit* m_txtMemo;
    QPushButton* m_cmdAddUpd;

    bool m_modifying = false;
    QString m_chosenId;
};

} // namespace org
