#pragma once

// What a table shows, asked of its data source (held weakly by the table). A screen adopts it
// next to ViewController and hands itself over in viewDidLoad:
//   table->setDataSource(sharedAs<kit::TableViewDataSource>());

#include <memory>

#include "kit/ui/IndexPath.h"

namespace kit {

class TableView;
class TableViewCell;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int numberOfRowsInSection(TableView&, int section) = 0;
  // Usually tableView.dequeueReusableCell(identifier, indexPath), configured for the row.
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
  // Rows that cannot be edited offer no swipe actions.
  virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
};

}  // namespace kit
