#include "kit/ui/CollectionView.h"

#include <gtest/gtest.h>

#include "kit/foundation/Console.h"
#include "kit/ui/Label.h"
#include "kit/ui/Nib.h"

namespace kit {
namespace {

TEST(FlowLayout, VerticalLinesWrapWhenTheNextItemDoesNotFit) {
  CollectionViewFlowLayout layout;
  CollectionViewFlowLayout::SectionInput section;
  section.items = 5;
  section.itemSize = [](int i) { return i == 2 ? Size{100, 60} : Size{100, 40}; };
  section.headerSize = Size{0, 50};
  section.footerSize = Size{0, 20};
  section.inset = EdgeInsets{5, 10, 5, 10};
  section.lineSpacing = 8;
  section.interitemSpacing = 4;
  // Width 330: 10 + 100 + 4 + 100 + 4 + 100 = 318 <= 320, so three items per line.
  auto result = layout.layout({section, section}, Size{330, 400});
  ASSERT_EQ(result.sections.size(), 2u);
  const auto& first = result.sections[0];
  EXPECT_EQ(first.header, (Rect{0, 0, 330, 50}));
  EXPECT_EQ(first.items[0], (Rect{10, 55, 100, 40}));
  EXPECT_EQ(first.items[2], (Rect{218, 55, 100, 60}));
  EXPECT_EQ(first.items[3], (Rect{10, 55 + 60 + 8, 100, 40})) << "the next line starts below the tallest item";
  EXPECT_EQ(first.footer, (Rect{0, 123 + 40 + 5, 330, 20}));
  EXPECT_EQ(result.sections[1].header.minY(), 188);
  EXPECT_EQ(result.contentSize, (Size{330, 376}));
}

TEST(FlowLayout, HorizontalColumnsAndAZeroReferenceSizeMeansNoHeader) {
  CollectionViewFlowLayout layout;
  layout.scrollDirection = ScrollDirection::horizontal;
  CollectionViewFlowLayout::SectionInput section;
  section.items = 3;
  section.itemSize = [](int) { return Size{50, 50}; };
  section.headerSize = Size{50, 50};
  section.lineSpacing = 10;
  section.interitemSpacing = 0;
  auto result = layout.layout({section}, Size{300, 100});
  const auto& frames = result.sections[0];
  EXPECT_EQ(frames.header, (Rect{0, 0, 50, 100}));
  EXPECT_EQ(frames.items[0], (Rect{50, 0, 50, 50}));
  EXPECT_EQ(frames.items[1], (Rect{50, 50, 50, 50}));
  EXPECT_EQ(frames.items[2], (Rect{110, 0, 50, 50}));
  EXPECT_TRUE(frames.footer.isEmpty());
  EXPECT_EQ(result.contentSize, (Size{160, 100}));
}

class StatusCell : public CollectionViewCell {
 public:
  StatusCell() {
    title = std::make_shared<Label>(Rect{0, 0, 80, 30});
    contentView()->addSubview(title);
  }
  void prepareForReuse() override { ++reuses; }
  std::shared_ptr<Label> title;
  int reuses = 0;
};

class HeaderView : public CollectionReusableView {
 public:
  using CollectionReusableView::CollectionReusableView;
};

// One data source for two collection views told apart by tag, as a screen with a list per
// row does.
class Statuses : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  std::vector<std::string> first{"Collected", "Rejected", "Pending", "Drop"};
  std::vector<std::string> second{"Only"};
  std::vector<std::string> tapped;
  int headerRequests = 0;

  const std::vector<std::string>& titles(CollectionView& view) { return view.tag() == 2 ? second : first; }
  int numberOfItemsInSection(CollectionView& view, int) override { return int(titles(view).size()); }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& p) override {
    auto cell = std::static_pointer_cast<StatusCell>(view.dequeueReusableCell("ClientStatusCell", p));
    cell->title->setText(titles(view)[size_t(p.item())]);
    return cell;
  }
  std::shared_ptr<View> viewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind,
                                                          const IndexPath& p) override {
    ++headerRequests;
    return view.dequeueReusableSupplementaryView(
        kind, kind == CollectionView::elementKindSectionHeader ? "Header" : "Footer", p);
  }
  std::optional<Size> referenceSizeForHeaderInSection(CollectionView& view, int) override {
    return view.tag() == 2 ? Size{} : Size{50, 50};
  }
  std::optional<Size> referenceSizeForFooterInSection(CollectionView&, int) override { return Size{50, 50}; }
  void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& p) override {
    auto cell = std::static_pointer_cast<StatusCell>(view.cellForItemAtIndexPath(p));
    tapped.push_back(std::to_string(view.tag()) + ":" + (cell ? cell->title->text() : "no cell"));
  }
};

// A horizontal list 200 wide: header 50, then 80-wide items 10 apart, then a footer.
class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Nib::registerNib("CustomHeaderView", [] { return Nib::Views{std::make_shared<HeaderView>(Rect{0, 0, 50, 50})}; });
    Nib::registerNib("CustomFooterView", [] { return Nib::Views{View::make(Rect{0, 0, 50, 50})}; });
    for (auto* list : {&one, &two}) {
      CollectionViewFlowLayout layout;
      layout.scrollDirection = ScrollDirection::horizontal;
      layout.itemSize = Size{80, 30};
      *list = std::make_shared<CollectionView>(Rect{0, 0, 200, 30}, layout);
      (*list)->registerClass<StatusCell>("ClientStatusCell");
      (*list)->registerNib(Nib::named("CustomHeaderView"), CollectionView::elementKindSectionHeader, "Header");
      (*list)->registerNib(Nib::named("CustomFooterView"), CollectionView::elementKindSectionFooter, "Footer");
      (*list)->setDataSource(statuses);
      (*list)->setDelegate(statuses);
    }
    two->setTag(2);
  }
  void TearDown() override { Nib::clearAll(); }

  std::shared_ptr<Statuses> statuses = std::make_shared<Statuses>();
  std::shared_ptr<CollectionView> one;
  std::shared_ptr<CollectionView> two;
};

TEST_F(CollectionTest, PlacesItemsAfterTheHeaderAndGivesCellsOnlyToItemsInView) {
  one->reloadData();
  EXPECT_EQ(one->frameForItem(IndexPath::forItem(0, 0)), (Rect{50, 0, 80, 30}));
  EXPECT_EQ(one->frameForItem(IndexPath::forItem(1, 0)), (Rect{140, 0, 80, 30}));
  EXPECT_EQ(one->contentSize(), (Size{50 + 4 * 80 + 3 * 10 + 50, 30}));
  ASSERT_EQ(one->indexPathsForVisibleItems().size(), 2u);
  EXPECT_EQ(one->cellForItemAtIndexPath(IndexPath::forItem(2, 0)), nullptr);
  EXPECT_EQ(one->indexPathForItemAtPoint(Point{145, 10}), IndexPath::forItem(1, 0));
  EXPECT_EQ(one->indexPathForItemAtPoint(Point{135, 10}), std::nullopt) << "the gap between items";

  auto header = one->supplementaryView(CollectionView::elementKindSectionHeader, 0);
  ASSERT_NE(std::dynamic_pointer_cast<HeaderView>(header), nullptr);
  EXPECT_EQ(header->frame(), (Rect{0, 0, 50, 30}));
  EXPECT_EQ(std::static_pointer_cast<HeaderView>(header)->reuseIdentifier(), "Header");
  EXPECT_EQ(one->supplementaryView(CollectionView::elementKindSectionFooter, 0), nullptr) << "out of view";

  one->setContentOffset(Point{one->maximumContentOffset().x, 0});
  auto titles = std::vector<std::string>{};
  for (auto& cell : one->visibleCells()) titles.push_back(std::static_pointer_cast<StatusCell>(cell)->title->text());
  EXPECT_EQ(titles, (std::vector<std::string>{"Pending", "Drop"}));
  EXPECT_NE(one->supplementaryView(CollectionView::elementKindSectionFooter, 0), nullptr);
  EXPECT_EQ(one->supplementaryView(CollectionView::elementKindSectionHeader, 0), nullptr);
  int reuses = 0;
  for (auto& cell : one->visibleCells()) reuses += std::static_pointer_cast<StatusCell>(cell)->reuses;
  EXPECT_EQ(reuses, 2) << "the two cells that scrolled out came back";
}

TEST_F(CollectionTest, OneDataSourceServesTwoListsByTagAndSelectionReadsTheTappedCell) {
  one->reloadData();
  two->reloadData();
  EXPECT_EQ(two->numberOfItemsInSection(0), 1);
  EXPECT_EQ(two->frameForItem(IndexPath::forItem(0, 0)).minX(), 0) << "no header for a zero reference size";
  EXPECT_EQ(two->supplementaryView(CollectionView::elementKindSectionHeader, 0), nullptr);

  EXPECT_TRUE(one->selectItem(IndexPath::forItem(1, 0)));
  EXPECT_TRUE(two->selectItem(IndexPath::forItem(0, 0)));
  EXPECT_FALSE(two->selectItem(IndexPath::forItem(1, 0)));
  EXPECT_EQ(statuses->tapped, (std::vector<std::string>{"0:Rejected", "2:Only"}));
  EXPECT_EQ(one->indexPathsForSelectedItems(), (std::vector<IndexPath>{IndexPath::forItem(1, 0)}));
  one->setAllowsSelection(false);
  EXPECT_FALSE(one->selectItem(IndexPath::forItem(0, 0)));
}

TEST_F(CollectionTest, ReloadDataPicksUpNewItemsAndReusesCells) {
  one->reloadData();
  auto firstCell = one->cellForItemAtIndexPath(IndexPath::forItem(0, 0));
  statuses->first = {"New"};
  one->reloadData();
  EXPECT_EQ(one->numberOfItemsInSection(0), 1);
  auto cell = std::static_pointer_cast<StatusCell>(one->cellForItemAtIndexPath(IndexPath::forItem(0, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->title->text(), "New");
  EXPECT_EQ(cell->reuses, 1);
  EXPECT_EQ(one->visibleCells().size(), 1u);
  EXPECT_TRUE(cell == firstCell || std::static_pointer_cast<StatusCell>(firstCell)->superview() == nullptr);
}

TEST(CollectionViewDequeue, UnregisteredIdentifiersGiveNothing) {
  auto list = std::make_shared<CollectionView>(Rect{0, 0, 100, 100});
  ConsoleCapture console;
  EXPECT_EQ(list->dequeueReusableCell("Missing", IndexPath::forItem(0, 0)), nullptr);
  EXPECT_EQ(list->dequeueReusableSupplementaryView(CollectionView::elementKindSectionHeader, "Missing",
                                                   IndexPath::forItem(0, 0)),
            nullptr);
  EXPECT_EQ(console.lines().size(), 2u);
}

}  // namespace
}  // namespace kit
