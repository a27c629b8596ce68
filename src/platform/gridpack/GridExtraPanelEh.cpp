/*
 * Builds the strip beside the horizontal scroll bar: four record-navigation buttons and a search
 * box, all acting on the grid. The buttons sit at indexes 0 to 3, in the order of nbFirstEh to
 * nbLastEh, so Apply and Button can index them by enum value. Typing in the search box passes the
 * text to the grid, and the box's own keys step through the matches.
 */
#include "platform/gridpack/GridExtraPanelEh.h"

#include "platform/gridpack/TBaseDBGridEh.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

class SearchEditEh : public QLineEdit
{
public:
    SearchEditEh(TBaseDBGridEh *grid, QWidget *parent) : QLineEdit(parent), grid_(grid)
    {
        // The box shares its strip with the horizontal scroll bar: it keeps the room a search
        // text needs and leaves the rest of a wide grid to the scroll bar.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        QSize size = QLineEdit::sizeHint();
        // About 25 average characters, held between 120 and 240 pixels.
        size.setWidth(std::clamp(fontMetrics().averageCharWidth() * 25, kMinWidth, 2 * kMinWidth));
        return size;
    }
    static constexpr int kMinWidth = 120;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Enter, Return and F3 step to the next match, and with Shift held they step backwards.
        // The key is used here and not passed on.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F3) {
            grid_->FindNext(!(e->modifiers() & Qt::ShiftModifier));
            return;
        }
        // Escape first empties the box. Only with the box already empty does it go to the base
        // handling.
        if (e->key() == Qt::Key_Escape && !text().isEmpty()) {
            clear();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    TBaseDBGridEh *grid_;
};

} // namespace

GridExtraPanelEh::GridExtraPanelEh(TBaseDBGridEh *grid) : QWidget(grid), grid_(grid)
{
    // Never wider than its buttons, search box and selection summary ask: the scroll bar beside
    // it takes the rest of the strip.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    const char *texts[4] = {"|\u25C0", "\u25C0", "\u25B6", "\u25B6|"};
    const char *tips[4] = {"第一条记录", "上一条记录", "下一条记录", "最后一条记录"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(texts[i]));
        b->setToolTip(QString::fromUtf8(tips[i]));
        b->setAutoRaise(true);
        // NoFocus keeps keyboard focus on the grid when a button is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(b);
        buttons_[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] {
            const int rows = grid_->RowCount();
            if (rows == 0)
                return;
            const int row = grid_->Row();
            // Prior and Next are held inside 0 to rows-1: Prior on row 0 stays at 0, and Next with
            // no current row (-1) goes to 0.
            const int target = i == 0   ? 0
                               : i == 1 ? std::max(0, row - 1)
                               : i == 2 ? std::min(rows - 1, row + 1)
                                        : rows - 1;
            grid_->GotoRow(target);
        });
    }
    search_ = new SearchEditEh(grid, this);
    search_->setPlaceholderText(QStringLiteral("搜索..."));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(SearchEditEh::kMinWidth);
    lay->addWidget(search_);
    // The search text follows each edit, not only Enter.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) { grid_->SetSearchText(t); });
}

void GridExtraPanelEh::Apply(bool navigatorVisible, TNavButtonsEh buttons, bool searchVisible)
{
    for (int i = 0; i < 4; ++i)
        buttons_[i]->setVisible(navigatorVisible && buttons.Contains(TNavButtonEh(i)));
    search_->setVisible(searchVisible);
}

QToolButton *GridExtraPanelEh::Button(TNavButtonEh which) const
{
    // Insert, Delete and the other values from 4 up have no button here, so they give nullptr.
    return int(which) < 4 ? buttons_[int(which)] : nullptr;
}
