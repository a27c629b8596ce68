/*
 * Sorts a target string into a program run with split arguments, a document opened by its URL, or
 * nothing, testing in order an executable file, a bare name on the search path, an existing path,
 * and a URL-like string.
 */
#include "platform/shell/LaunchPlan.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {

LaunchPlan PlanLaunch(const QString &target, const QString &params)
{
    LaunchPlan plan;
    const QString t = target.trimmed();
    if (t.isEmpty())
        return plan;

    const QFileInfo info(t);
    // An executable file wins over being a document, so an executable script is run, not opened.
    if (info.isFile() && info.isExecutable()) {
        plan.kind = LaunchPlan::Program;
        plan.path = info.absoluteFilePath();
    } else if (!t.contains(u'/') && !QStandardPaths::findExecutable(t).isEmpty()) {
        // A bare program name, as a shell would find it on the search path.
        plan.kind = LaunchPlan::Program;
        plan.path = QStandardPaths::findExecutable(t);
    } else if (info.exists()) {
        // Existing files that are not executable, and folders.
        plan.kind = LaunchPlan::Document;
        plan.path = QUrl::fromLocalFile(info.absoluteFilePath()).toString();
    } else if (t.contains(QLatin1String("://")) || t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        plan.kind = LaunchPlan::Document;
        plan.path = t;
    }
    if (plan.kind == LaunchPlan::Program)
        plan.args = QProcess::splitCommand(params);
    return plan;
}

} // namespace shell
