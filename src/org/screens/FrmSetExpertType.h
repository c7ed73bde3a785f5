#pragma once
// Expert categories: the list of categories with one editing frame that adds
// a category or, after "[修改]", changes the chosen one. Experts name their
// category by its position, so a deletion keeps every expert's category.

#include "org/screens/ListEditScreen.h"

namespace org {

class FrmSetExpertType : public ListEditScreen {
    Q_OBJECT
public:
    explicit FrmSetExpertType(shell::Session& session, QWidget* parent = nullptr);
};

} // namespace org
