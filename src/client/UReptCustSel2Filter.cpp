/*
 * Runs the attribute filter dialog. When it is shown, it reads the boolean columns of the member
 * grid whose field names split into exactly two parts on "|" or whitespace, and lists each one as
 * an item under its group node. An item starts ticked when its whole field name is in FFilter. A
 * tick is stored as an image index in a data role rather than as a Qt check state. Space or a
 * click on the icon toggles it, "全选" ticks or clears every item, and "确定" rebuilds FFilter from
 * the ticked items before closing with mrOk.
 */
#include "client/UReptCustSel2Filter.h"

#include "client/UReptCustSel2.h"
#include "grid/DBGridEh.h"
#include "platform/data/TField.h"
#include "platform/text/CommaText.h"
#include "platform/ui/TAction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>

// Set only while ReptCustSel2Filter runs, and null the rest of the time.
TFrmReptCustSel2Filter *FrmReptCustSel2Filter = nullptr;

namespace {

// Holds a node's image index. This index is the tick state that ImageIndex reads; the icon only
// pictures it.
constexpr int kImageRole = Qt::UserRole + 1;

// The four node pictures: closed and open group, item without and with a tick.
QIcon NodeIcon(int index)
{
    QStyle *style = QApplication::style();
    if (index == TFrmReptCustSel2Filter::ImgGroupClosed)
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    if (index == TFrmReptCustSel2Filter::ImgGroupOpen)
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    // Any index other than the two group indexes gets a 16x16 check box drawn by the current
    // style. The box is on only for ImgItemTicked.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = QRect(1, 1, 14, 14);
    option.state =
        QStyle::State_Enabled | (index == TFrmReptCustSel2Filter::ImgItemTicked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return QIcon(pixmap);
}

} // namespace

TFrmReptCustSel2Filter::TFrmReptCustSel2Filter(QWidget *owner) : TForm(owner)
{
    SetName(QStringLiteral("FrmReptCustSel2Filter"));
    SetCaption(QStringLiteral("筛选"));
    SetClientSize(400, 600);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    setFont(QFont(QStringLiteral("Tahoma")));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    // Key presses reach the tree widget and mouse presses reach its viewport, so both are watched
    // and eventFilter tells them apart by the watched object.
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
    // Only top-level group nodes switch folder pictures. Item nodes keep their tick picture when
    // expanded or collapsed.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *n) {
        if (!n->parent())
            SetImageIndex(n, ImgGroupOpen);
    });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *n) {
        if (!n->parent())
            SetImageIndex(n, ImgGroupClosed);
    });

    // The shared panel puts the tree above the buttons; the three actions are bound here.
    Buttons = MakeReptCustSelPanel(this, TreeView1);
    OP_Quit = Buttons.OP_Quit;
    OP_Save = Buttons.OP_Save;
    OP_SelAll = Buttons.OP_SelAll;
    // Closing with mrClose makes ReptCustSel2Filter return false and leave aFilter unchanged.
    OP_Quit->OnExecute = [this](TAction &) { SetModalResult(mrClose); };
    OP_Save->OnExecute = [this](TAction &) { CollectFilter(); };
    OP_SelAll->OnExecute = [this](TAction &) { OP_SelAllExecute(); };
}

TFrmReptCustSel2Filter::~TFrmReptCustSel2Filter() = default;

void TFrmReptCustSel2Filter::FormCreate()
{
    // RunCreate calls this before ReptCustSel2Filter assigns FFilter, so the caller's filter is
    // not wiped.
    FFilter.clear();
}

int TFrmReptCustSel2Filter::ImageIndex(const QTreeWidgetItem *node)
{
    // A node that never had an index set reads 0, which is ImgGroupClosed.
    return node->data(0, kImageRole).toInt();
}

void TFrmReptCustSel2Filter::SetImageIndex(QTreeWidgetItem *node, int index)
{
    node->setData(0, kImageRole, index);
    node->setIcon(0, NodeIcon(index));
}

void TFrmReptCustSel2Filter::ToggleItem(QTreeWidgetItem *node)
{
    // Group nodes have no parent and are ignored, as is a null current item, so only items toggle.
    if (node && node->parent())
        SetImageIndex(node, ImageIndex(node) == ImgItemTicked ? ImgItem : ImgItemTicked);
}

void TFrmReptCustSel2Filter::FormShow()
{
    // Updates stay off while the tree is rebuilt, so it is painted once at the end.
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();
    if (FrmReptCustSel2 && FrmReptCustSel2->DBGridEh1) {
        static const QRegularExpression splitter(QStringLiteral("[|\\s]+"));
        const TColumnsEh &columns = FrmReptCustSel2->DBGridEh1->Columns();
        for (int i = 0; i < columns.Count(); ++i) {
            TField *field = columns[i]->Field();
            if (!field || field->DataType() != ftBoolean)
                continue;
            // For example, "地区|华东" or "地区 华东" gives group "地区" and item "华东". Names that split
            // into one part or three parts are skipped.
            const QStringList parts = field->FieldName().split(splitter, Qt::SkipEmptyParts);
            if (parts.size() != 2)
                continue;
            // The item is ticked only if the unsplit field name matches an FFilter entry exactly.
            AddFilterNode(parts[0], parts[1], FFilter.contains(field->FieldName()));
        }
    }
    TreeView1->setUpdatesEnabled(true);
}

void TFrmReptCustSel2Filter::AddFilterNode(const QString &group, const QString &item, bool ticked)
{
    QTreeWidgetItem *groupNode = nullptr;
    // Groups are matched without regard to case, so "ABC|x" and "abc|y" share the node first
    // created as "ABC".
    for (int i = 0; i < TreeView1->topLevelItemCount() && !groupNode; ++i)
        if (TreeView1->topLevelItem(i)->text(0).compare(group, Qt::CaseInsensitive) == 0)
            groupNode = TreeView1->topLevelItem(i);
    if (!groupNode)
        groupNode = new QTreeWidgetItem(TreeView1, {group});
    SetImageIndex(groupNode, ImgGroupClosed);
    auto *child = new QTreeWidgetItem(groupNode, {item});
    SetImageIndex(child, ticked ? ImgItemTicked : ImgItem);
    // Whether the group was found or new, each added item leaves it expanded with the open
    // picture.
    groupNode->setExpanded(true);
    SetImageIndex(groupNode, ImgGroupOpen);
}

// Returns second-level nodes only, in tree order; group nodes never appear.
QList<QTreeWidgetItem *> TFrmReptCustSel2Filter::ItemNodes() const
{
    QList<QTreeWidgetItem *> out;
    for (int g = 0; g < TreeView1->topLevelItemCount(); ++g)
        for (int i = 0; i < TreeView1->topLevelItem(g)->childCount(); ++i)
            out << TreeView1->topLevelItem(g)->child(i);
    return out;
}

void TFrmReptCustSel2Filter::OP_SelAllExecute()
{
    const QList<QTreeWidgetItem *> nodes = ItemNodes();
    // If any item is unticked, all become ticked; only when every item is already ticked are all
    // cleared. With three items of which two are ticked, one press ticks all three and the next
    // clears them. An empty tree stays unchanged.
    const bool anyOpen = std::any_of(nodes.begin(), nodes.end(), [](auto *n) { return ImageIndex(n) == ImgItem; });
    for (QTreeWidgetItem *n : nodes)
        SetImageIndex(n, anyOpen ? ImgItemTicked : ImgItem);
    TreeView1->viewport()->update();
}

void TFrmReptCustSel2Filter::CollectFilter()
{
    // FFilter is rebuilt from the tree alone, so entries for attributes no longer in the grid are
    // dropped. Item "华东" under "地区" gives "地区|华东".
    FFilter.clear();
    for (QTreeWidgetItem *n : ItemNodes())
        if (ImageIndex(n) == ImgItemTicked)
            FFilter << QStringLiteral("%1|%2").arg(n->parent()->text(0), n->text(0));
    SetModalResult(mrOk);
}

bool TFrmReptCustSel2Filter::eventFilter(QObject *watched, QEvent *event)
{
    // Space is consumed so the tree's own key handling does not also act on it.
    if (watched == TreeView1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        ToggleItem(TreeView1->currentItem());
        return true;
    }
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QTreeWidgetItem *node = TreeView1->itemAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && node && node->parent()) {
            const QRect rect = TreeView1->visualItemRect(node);
            // The hit zone runs from the row's left edge across the icon width plus 6 pixels.
            // Clicks elsewhere on the row only select, and the press still goes on to the tree
            // either way.
            const int iconRight = rect.left() + TreeView1->iconSize().width() + 6;
            if (mouse->position().x() >= rect.left() && mouse->position().x() < iconRight) {
                ToggleItem(node);
                TreeView1->viewport()->update();
            }
        }
    }
    return TForm::eventFilter(watched, event);
}

bool TFrmReptCustSel2Filter::ReptCustSel2Filter(QString &aFilter)
{
    // The global points at this dialog for the duration of the call. Clear resets it on every
    // exit, including when ShowModal throws.
    ui::FormPtr<TFrmReptCustSel2Filter> form(new TFrmReptCustSel2Filter());
    FrmReptCustSel2Filter = form.get();
    struct Clear
    {
        ~Clear() { FrmReptCustSel2Filter = nullptr; }
    } clear;
    // RunCreate must come before FFilter is assigned, because FormCreate clears FFilter.
    form->RunCreate();
    form->FFilter = text::ParseCommaText(aFilter);
    const bool ok = form->ShowModal() == mrOk;
    if (ok)
        aFilter = text::MakeCommaText(form->FFilter).trimmed();
    return ok;
}
