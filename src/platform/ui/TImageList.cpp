#include "platform/ui/TImageList.h"

#include <QFile>
#include <QPainter>

static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

// Pictures of the Adwaita theme (assets/icons); the comment names the use.
const char *const kShared[ui::img::Count] = {
    "document-new",            // 0  new
    "accessories-text-editor", // 1  modify
    "edit-delete",             // 2  delete, delete all
    "edit-find",               // 3  find, query
    "view-refresh",            // 4  refresh
    "application-exit",        // 5  leave a form
    "document-save",           // 6  save, confirm
    "edit-undo",               // 7  cancel, undo
    "edit-redo",               // 8
    "x-office-spreadsheet",    // 9  export to Excel
    "system-log-out",          // 10 leave the program
    "go-first",                // 11
    "go-previous",             // 12
    "go-next",                 // 13
    "go-last",                 // 14
    "edit-copy",               // 15
    "edit-cut",                // 16
    "edit-paste",              // 17
    "document-open",           // 18
    "document-print-preview",  // 19
    "document-print",          // 20 print
    "preferences-system",      // 21 settings
    "help-browser",            // 22
    "dialog-password",         // 23 log in
    "system-lock-screen",      // 24
    "emblem-default",          // 25 defaults, data check, select all
    "dialog-information",      // 26
    "dialog-warning",          // 27
    "dialog-error",            // 28
    "dialog-question",         // 29
    "edit-clear",              // 30
    "edit-select-all",         // 31
    "view-sort-ascending",     // 32
    "view-sort-descending",    // 33
    "edit-find-replace",       // 34
    "document-send",           // 35 export to a file
    "document-save-as",        // 36
    "document-properties",     // 37
    "contact-new",             // 38
    "x-office-address-book",   // 39
    "x-office-calendar",       // 40
    "package-x-generic",       // 41
    "process-stop",            // 42
    "folder",                  // 43 tree node with children, collapsed
    "folder-open",             // 44 tree node with children, expanded
    "text-x-generic",          // 45 tree node without children
    "accessories-calculator",  // 46 sums, filter
};

const char *const kMainWindow[ui::mainimg::Count] = {
    "user-info",             // 0 member information
    "x-office-document",     // 1
    "x-office-calendar",     // 2
    "package-x-generic",     // 3 products
    "x-office-address-book", // 4 contacts, export figures
    "x-office-spreadsheet",  // 5 economic parameters
    "emblem-important",      // 6 other major items
};

QIcon ThemeIcon(const char *name)
{
    InitIconResources();
    QIcon icon;
    const QString small = QStringLiteral(":/icons/16/%1.png").arg(QLatin1String(name));
    if (QFile::exists(small))
        icon.addFile(small, QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/48/%1.png").arg(QLatin1String(name)), QSize(48, 48));
    return icon;
}

// The 48x48 picture centred on a 64x64 square: sharper than scaling it up.
QIcon FramedIcon(const char *name)
{
    InitIconResources();
    QPixmap canvas(64, 64);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.drawPixmap(8, 8, QPixmap(QStringLiteral(":/icons/48/%1.png").arg(QLatin1String(name))));
    p.end();
    return QIcon(canvas);
}

} // namespace

QIcon TImageList::Icon(int index) const
{
    return index >= 0 && index < icons_.size() ? icons_[index] : QIcon();
}

QPixmap TImageList::Pixmap(int index) const
{
    return Icon(index).pixmap(width_, height_);
}

namespace ui {

namespace {

// Kept for the whole run (never destroyed after the application object is gone).
template <std::size_t N>
const TImageList *MakeList(int size, const char *const (&names)[N], QIcon (*load)(const char *))
{
    auto *list = new TImageList(size, size);
    for (const char *name : names)
        list->Add(load(name));
    return list;
}

} // namespace

const TImageList &SharedImageList()
{
    static const TImageList *list = MakeList(16, kShared, &ThemeIcon);
    return *list;
}

const TImageList &MainWindowImages()
{
    static const TImageList *list = MakeList(64, kMainWindow, &FramedIcon);
    return *list;
}

} // namespace ui
