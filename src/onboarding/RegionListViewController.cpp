/*
 * Implements the shared frame of the region lists. loadView and viewDidLoad build the bar and the
 * table; the table callbacks take their content from the subclass's sectionTitles, rowCount,
 * rowText and locatedRowText, and pass taps on to rowSelected. A section counts as the located
 * section only by its title "#", wherever it lies.
 */
#include "onboarding/RegionListViewController.h"

#include "ui/CreateMerchantsWidgets.h"
#include "ui/WidgetLoading.h"
#include "ui/camera/CameraLayout.h"

const QString RegionListViewController::LocatedSectionHeader = QStringLiteral("自动定位");
const QString RegionListViewController::LocatedSectionTitle = QStringLiteral("#");

RegionListViewController::RegionListViewController(QObject *parent)
    : kit::ViewController(parent)
{
}

void RegionListViewController::loadView()
{
    // On older systems the root sits 20 below the top and the container fills its 460 points; on
    // newer ones the root is 480 high and the container is moved down 20 inside it, leaving the
    // top 20 black behind the status bar.
    auto *root = new kit::View(QRectF(0, 20, 320, 460));
    root->setBackgroundColor(Qt::black);
    containerView_ = new kit::View(QRectF(0, 0, 320, 460), root);
    containerView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    // On the newer systems the status bar lies over the view: the content starts below it.
    if (CameraLayout::isSystemNewerThan7()) {
        containerView_->setFrame(QRectF(0, 20, 320, 460));
        root->setFrame(QRectF(0, 20, 320, 480));
    }
    setView(root);
}

void RegionListViewController::viewDidLoad()
{
    navigationBar_ = new ImitateNavigationBarView(QRectF(0, 0, 320, 44), containerView_);
    ScreenNavigationBar look;
    look.title = listTitle();
    look.presented = true;
    look.leftAction = [this] { dismiss(); };
    setupScreenNavigationBar(navigationBar_, view(), containerView_, look, this);

    tableView_ = new kit::TableView(QRectF(0, 44, 320, 416), kit::TableViewStyle::Plain, containerView_);
    tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    const QString identifier = cellIdentifier();
    // The identifier is copied into the factory, so each new cell is loaded with the same
    // identifier it is dequeued by.
    tableView_->registerCell(identifier, [identifier] { return CreateMerchantsTableviewCell::loadFromLayout(identifier); });
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
}

void RegionListViewController::dismiss()
{
    dismissViewController(true);
}

void RegionListViewController::pushList(kit::ViewController *list)
{
    // The list goes onto the picker's navigation controller; without one it is deleted here, so a
    // list passed in never stays without an owner.
    if (kit::NavigationController *nav = navigationController())
        nav->pushViewController(list, true);
    else
        delete list;
}

bool RegionListViewController::isLocatedSection(int section) const
{
    // A section outside sectionTitles yields a default empty title, which is not "#", so it counts
    // as a letter section.
    return sectionTitles().value(section) == LocatedSectionTitle;
}

int RegionListViewController::numberOfSectionsInTableView(kit::TableView *)
{
    return int(sectionTitles().size());
}

int RegionListViewController::numberOfRowsInSection(kit::TableView *, int section)
{
    return isLocatedSection(section) ? 1 : rowCount(section);
}

kit::TableViewCell *RegionListViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    auto *cell = static_cast<CreateMerchantsTableviewCell *>(table->dequeueReusableCell(cellIdentifier()));
    const bool located = isLocatedSection(path.section);
    cell->customLabel()->setText(located ? locatedRowText() : rowText(path));
    cell->customLabel()->setTextColor(located ? Palette::accentBlue() : QColor(Qt::black));

    // A thin line between the rows of a section, none under a section's last row, and the full
    // width line under the table's very last row.
    const int sections = numberOfSectionsInTableView(table);
    // Example: with two sections of 3 and 2 rows, row 2 of section 0 hides its line, row 1 of
    // section 1 is the table's last row and gets the full-width line, and every other row shows
    // the thin line.
    const bool lastInSection = path.row == numberOfRowsInSection(table, path.section) - 1;
    const bool lastOfTable = lastInSection && path.section == sections - 1;
    cell->setIsLastRow(lastOfTable);
    if (kit::ImageView *line = cell->bottomLineView())
        line->setHidden(lastInSection && !lastOfTable);
    return cell;
}

QStringList RegionListViewController::sectionIndexTitlesForTableView(kit::TableView *)
{
    return sectionTitles();
}

kit::View *RegionListViewController::viewForHeaderInSection(kit::TableView *, int section)
{
    auto *header = new CreateMerchantsSectionHeaderView(QRectF(0, 0, 304, 20));
    // The index down the right edge keeps "#" for the located section, while its header reads
    // "自动定位".
    header->setSectionTitle(isLocatedSection(section) ? LocatedSectionHeader : sectionTitles().value(section));
    return header;
}

void RegionListViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path)
{
    table->deselectRowAtIndexPath(path, true);
    rowSelected(path);
}
