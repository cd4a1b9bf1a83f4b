#pragma once

// The side menu's items and what its panel tells the screen that shows it.

#include <optional>

// The menu items, by row.
enum class SidebarItem { home = 0, collectedClients = 1, supplyHubsNearby = 2, messages = 3, logOut = 4 };

// The item of a row; nothing for a row past the last item.
std::optional<SidebarItem> sidebarItemForRow(int row);

class SidebarViewDelegate {
 public:
  virtual ~SidebarViewDelegate() = default;
  // A row of the panel's table was selected; nothing for a row that is no item.
  virtual void sidebarDidSelect(std::optional<SidebarItem> item) = 0;
  // The user's name was tapped, or a touch began on the user image.
  virtual void sidebarDidTapProfile() = 0;
};
