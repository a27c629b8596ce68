// 筛选: the attribute filter of the member grid. Its tree lists the grid's yes/no attribute columns,
// "group|item", under their groups; ticked items become the filter text.
#pragma once

#include "client/UReptCustSelPanel.h"
#include "platform/ui/TForm.h"

#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

class TFrmReptCustSel2Filter : public TForm
{
    Q_OBJECT
public:
    // Image indexes of the tree's nodes.
    enum { ImgGroupClosed = 0, ImgGroupOpen = 1, ImgItem = 2, ImgItemTicked = 3 };

    explicit TFrmReptCustSel2Filter(QWidget *owner = nullptr);
    ~TFrmReptCustSel2Filter() override;

    // Edits a comma text of "group|item" entries; true on "确定", aFilter then holding the new text.
    static bool ReptCustSel2Filter(QString &aFilter);

    QStringList FFilter;
    QTreeWidget *TreeView1 = nullptr;
    TReptCustSelPanel Buttons;
    TAction *OP_Quit = nullptr;
    TAction *OP_Save = nullptr;
    TAction *OP_SelAll = nullptr;

    void AddFilterNode(const QString &group, const QString &item, bool ticked);
    static int ImageIndex(const QTreeWidgetItem *node);
    void SetImageIndex(QTreeWidgetItem *node, int index);
    // Switches an item node between ticked and not ticked.
    void ToggleItem(QTreeWidgetItem *node);

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OP_SelAllExecute();
    void CollectFilter();
    QList<QTreeWidgetItem *> ItemNodes() const;
};

extern TFrmReptCustSel2Filter *FrmReptCustSel2Filter;
