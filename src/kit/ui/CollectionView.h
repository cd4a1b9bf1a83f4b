#pragma once

// A grid of items in sections, placed by a flow layout, with optional section headers and
// footers (supplementary views). Only items that intersect the bounds at the current offset
// have cells; cells and supplementary views are reused by identifier. Several collection
// views may share one data source and tell themselves apart by tag.
//
//   list->registerClass<ClientStatusCell>("ClientStatusCell");
//   list->registerNib(Nib::named("CustomHeaderView"), CollectionView::elementKindSectionHeader, "Header");
//   list->setDataSource(sharedAs<kit::CollectionViewDataSource>());
//   list->reloadData();
//
// Timing is the table's: reloadData asks at once for what is visible; frame and offset
// changes load new cells at the next layout pass or query. selectItem is a person's tap.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollView.h"

namespace kit {

class CollectionView;
class Nib;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
  // A header or footer (kind) of section indexPath.section; asked only when its reference
  // size is not zero.
  virtual std::shared_ptr<View> viewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/,
                                                                  const IndexPath&) {
    return nullptr;
  }
};

// The delegate, including the flow layout's questions; nullopt answers use the layout's values.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath&) { return std::nullopt; }
  virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, int) { return std::nullopt; }
  virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, int) { return std::nullopt; }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, int) { return std::nullopt; }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, int) { return std::nullopt; }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, int) { return std::nullopt; }
};

class CollectionView : public ScrollView {
 public:
  static inline const std::string elementKindSectionHeader = "UICollectionElementKindSectionHeader";
  static inline const std::string elementKindSectionFooter = "UICollectionElementKindSectionFooter";
  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
  using ViewFactory = std::function<std::shared_ptr<View>()>;

  explicit CollectionView(Rect frame = {}, CollectionViewFlowLayout layout = {});
  ~CollectionView() override;
  const char* className() const override { return "CollectionView"; }

  CollectionViewFlowLayout& collectionViewLayout() { return layout_; }
  void setCollectionViewLayout(CollectionViewFlowLayout layout);

  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

  // Registration. A nib registered for cells must make a CollectionViewCell first.
  void registerCell(const std::string& identifier, CellFactory factory);
  template <typename T>
  void registerClass(const std::string& identifier) {
    registerCell(identifier, [] { return std::shared_ptr<CollectionViewCell>(std::make_shared<T>()); });
  }
  void registerNib(const Nib& nib, const std::string& identifier);
  void registerSupplementaryView(const std::string& kind, const std::string& identifier, ViewFactory factory);
  void registerNib(const Nib& nib, const std::string& kind, const std::string& identifier);

  // A reused or new view; nullptr with a console warning when nothing is registered.
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
  std::shared_ptr<View> dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                         const IndexPath& indexPath);

  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

  void reloadData();
  int numberOfSections();
  int numberOfItemsInSection(int section);
  // Content coordinates; empty for an item that does not exist.
  Rect frameForItem(const IndexPath& indexPath);
  Rect frameForSupplementaryView(const std::string& kind, int section);
  std::optional<IndexPath> indexPathForItemAtPoint(Point point);
  // Visible items only.
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
  std::shared_ptr<View> supplementaryView(const std::string& kind, int section);

  // A person's tap on an item: selects it and tells the delegate.
  bool selectItem(const IndexPath& indexPath);
  void selectItemAtIndexPath(const IndexPath& indexPath, bool animated);
  void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
  std::vector<IndexPath> indexPathsForSelectedItems() const;

  void layoutSubviews() override;

 private:
  struct Supplementary {
    std::shared_ptr<View> view;
    std::string identifier;
  };
  using SupplementaryKey = std::pair<std::string, int>;  // kind, section

  bool isValid(const IndexPath& indexPath) const;
  void ensureLoaded();
  void computeLayout();
  void syncViews();
  void updateVisibleViews();
  void recycleCell(const std::shared_ptr<CollectionViewCell>& cell);
  void recycleSupplementary(const std::string& kind, const Supplementary& s);

  CollectionViewFlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  std::map<std::string, CellFactory> cellFactories_;
  std::map<std::pair<std::string, std::string>, ViewFactory> supplementaryFactories_;  // kind, identifier
  std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> cellPool_;
  std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<View>>> supplementaryPool_;
  // Which identifier a dequeued supplementary view came from, to pool it again.
  std::map<const View*, std::string> supplementaryIds_;
  bool allowsSelection_ = true;

  bool loaded_ = false;
  bool updating_ = false;
  std::optional<Rect> viewsBounds_;
  std::vector<int> items_;  // per section
  CollectionViewFlowLayout::Result frames_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  std::map<SupplementaryKey, Supplementary> visibleSupplementary_;
  std::optional<IndexPath> selected_;
};

}  // namespace kit
