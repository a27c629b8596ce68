// The program's member-selection dialogs, put together for the data module: the program start (and a
// test that runs the base form's selection) hands them over with TDM::SetMemberDialogs.
#pragma once

#include "client/MemberDialogs.h"

MemberDialogs ServerMemberDialogs();
