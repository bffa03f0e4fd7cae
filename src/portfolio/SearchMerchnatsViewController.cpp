/*
 * Builds a presented search screen titled "开户支行", with a navigation bar, a search field placed in
 * the table header, and a table. The controller is the table's data source and delegate and the
 * text field's delegate. The table always reports one row, and that row's cell is cleared on every
 * dequeue. The bar's left action ends editing and then leaves the screen, either by dismissing it
 * or by popping it, depending on how it was shown.
 */
#include "portfolio/SearchMerchnatsViewController.h"

#include "platform/Image.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "ui/CreateMerchantsWidgets.h"

namespace {
// This one identifier is used both when the cell factory is registered and when cells are
// dequeued, so the two must stay the same.
const QString CellIdentifier = QStringLiteral("searchMerchantsCellIdentifier");
}

SearchMerchnatsViewController::SearchMerchnatsViewController(QObject *parent) : kit::ViewController(parent)
{
    setObjectName(QStringLiteral("SearchMerchnatsViewController"));
}

void SearchMerchnatsViewController::viewDidLoad()
{
    kit::View *root = view();
    wrapContentView_ = new kit::View(QRectF(0, 0, root->width(), root->height()), root);
    navigationBarView_ = new ImitateNavigationBarView(QRectF(0, 0, root->width(), 44), root);
    ScreenNavigationBar look;
    look.title = QStringLiteral("开户支行");
    look.presented = true;
    // The lambda captures this. It is safe only while the navigation bar lives no longer than the
    // controller, and the bar is a child of the controller's root view.
    look.leftAction = [this] { cancel(); };
    setupScreenNavigationBar(navigationBarView_, root, wrapContentView_, look, this);

    // The table starts at y 44, directly below the 44-point bar, and its height is shortened by
    // the same amount so it ends at the bottom of the root view.
    tableView_ = new kit::TableView(QRectF(0, 44, root->width(), root->height() - 44), kit::TableViewStyle::Plain, wrapContentView_);
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView_->registerCell(CellIdentifier, [] { return CreateMerchantsTableviewCell::loadFromLayout(CellIdentifier); });

    // The header has no parent and a fixed width of 320. It takes ownership only when it is handed
    // to setTableHeaderView below. Its child frames assume that 320 width: the 304-wide background
    // has 8 points of margin on each side.
    auto *header = new kit::View(QRectF(0, 0, 320, 44));
    header->setBackgroundColor(QColor(201, 201, 206));
    auto *background = new kit::ImageView(QRectF(8, 8, 304, 28), header);
    background->setImage(kit::Image::imageNamed(QStringLiteral("searchTextField_bg")));
    auto *logo = new kit::ImageView(QRectF(16, 16, 13, 13), header);
    logo->setImage(kit::Image::imageNamed(QStringLiteral("searchLogo")));
    searchTextField_ = new kit::TextField(QRectF(35, 13, 283, 18), header);
    searchTextField_->setBorderStyle(kit::TextBorderStyle::None);
    searchTextField_->setFont(kit::systemFont(14));
    searchTextField_->setPlaceholder(QStringLiteral("搜索"));
    searchTextField_->setReturnKeyType(kit::ReturnKeyType::Search);
    searchTextField_->setAutocapitalizationEnabled(false);
    searchTextField_->setAutocorrectionEnabled(false);
    // Return-key and editing callbacks come back to this controller through the TextFieldDelegate
    // base.
    searchTextField_->setDelegate(this);
    tableView_->setTableHeaderView(header);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
}

kit::TableViewCell *SearchMerchnatsViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &)
{
    // There is no search behind the field yet: its one row stays empty.
    auto *cell = static_cast<CreateMerchantsTableviewCell *>(table->dequeueReusableCell(CellIdentifier));
    cell->customLabel()->setText(QString());
    // Each cell is marked as the last row because numberOfRowsInSection returns 1.
    cell->setIsLastRow(true);
    return cell;
}

void SearchMerchnatsViewController::cancel()
{
    view()->endEditing(true);
    // Presentation is checked first. A screen that was presented is dismissed even if it also has
    // a navigation controller. If it has neither, it stays on screen.
    if (presentingViewController())
        dismissViewController(true);
    else if (kit::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
