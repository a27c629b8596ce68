// The grid additions in the life of a grid on a form built in code.
#include "grid/DBGridEh.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

namespace {

class GridForm : public TForm
{
public:
    GridForm() : grid(new TDBGridEh(this)) {}
    TDBGridEh *grid;
    bool loadedAtCreate = false;

protected:
    void FormCreate() override { loadedAtCreate = grid->IsLoaded(); }
};

} // namespace

TEST(GridLife, GridOfACodeBuiltFormIsLoadedBeforeTheCreateHandler)
{
    auto form = ui::CreateForm<GridForm>();
    EXPECT_TRUE(form->loadedAtCreate);
}
