/*
 * Registers the navigator and the grid with the class registry, both with TControl as base and a
 * DataSource reference. The grid also gets its title font properties, and TitleFontChanged runs
 * after each one is set.
 */
#include "RegisterClasses.h"
#include "data/TDataSource.h"
#include "ui/TDBGrid.h"
#include "ui/TDBNavigator.h"

namespace ui::registration {

using components::ClassRegistration;

void RegisterBrowsingControls() {
  ClassRegistration<TDBNavigator>("TDBNavigator", "TControl")
      .Reference<data::TDataSource>(
          "DataSource", [](TDBNavigator& n, data::TDataSource* s) { n.SetDataSource(s); });

  ClassRegistration<TDBGrid> grid("TDBGrid", "TControl");
  grid.Reference<data::TDataSource>("DataSource",
                                    [](TDBGrid& g, data::TDataSource* s) { g.SetDataSource(s); });
  AddFontProperties(
      grid, "TitleFont", [](TDBGrid& g) -> TFont& { return g.TitleFont(); },
      [](TDBGrid& g) { g.TitleFontChanged(); });
}

}  // namespace ui::registration
