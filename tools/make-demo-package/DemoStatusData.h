// A member's other major items: entries of texts filed under the status-item catalogue.
#pragma once

#include "make-demo-package/DemoMembers.h"

#include <QString>
#include <vector>

namespace demo {

struct StatusRow
{
    int statusCode = 0;
    int statusIndex = 0; // entry number, shared by the texts of one entry
    QString text;
};

std::vector<StatusRow> MakeStatusRows(const MemberRecord &member);

} // namespace demo
