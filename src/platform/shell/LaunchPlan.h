#pragma once
// How a target handed to the desktop is started: a program is run with its
// parameters split like a command line; anything else (a document, a folder,
// a web address) is handed to the desktop's default program.
#include <QString>
#include <QStringList>

namespace shell {

struct LaunchPlan
{
    enum Kind { Nothing, Program, Document };
    Kind kind = Nothing;
    QString path;     // the program's full path, or the document's URL text
    QStringList args; // program arguments
};

LaunchPlan PlanLaunch(const QString &target, const QString &params);

} // namespace shell
