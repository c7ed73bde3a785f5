#pragma once
// A screen that lists projects and hands the one whose "[查看]" was clicked
// to the details screen.

#include <QString>

namespace projects {

class ProjectSource {
public:
    virtual ~ProjectSource() = default;
    // Id in column 0 of the row whose operation link was clicked last; empty when none.
    virtual QString selectedProjectId() const = 0;
};

} // namespace projects
