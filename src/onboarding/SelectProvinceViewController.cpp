/*
 * Runs the province list of the region picker. presentOver wraps the caller's block and presents
 * the list in a navigation stack with its bar hidden. viewDidLoad builds the letter sections and
 * then fills the located row, either from the shared record's stored names or from a
 * translate_lat_lon request whose reply also stores them. A tap pushes the city list with the same
 * county block. Only a tap on the located row also passes the located city name.
 */
#include "onboarding/SelectProvinceViewController.h"

#include "core/DictionaryAdditions.h"
#include "core/merchants/MerchantsInfo.h"
#include "onboarding/SelectCityViewController.h"
#include "onboarding/TranslateLatLon.h"
#include "ui/ReplyRoad.h"
#include "ui/Tips.h"

#include <QPointer>

SelectProvinceViewController::SelectProvinceViewController(QObject *parent)
    : RegionListViewController(parent)
{
}

void SelectProvinceViewController::presentOver(kit::ViewController *screen, CountySelectedBlock chosen)
{
    // A null screen, or one already presenting a page, gets no picker.
    if (!screen || screen->presentedViewController())
        return;
    auto *picker = new SelectProvinceViewController;
    QPointer<kit::ViewController> over(screen);
    // The caller's block is reached only while the presenting screen still exists and only if the
    // block is non-empty.
    picker->setCountySelectedBlock([over, chosen = std::move(chosen)](const County &county) {
        if (over && chosen)
            chosen(county);
    });
    auto *nav = new kit::NavigationController(picker);
    nav->setNavigationBarHidden(true);
    screen->presentViewController(nav, true);
}

QString SelectProvinceViewController::fullName(const County &county)
{
    QString name;
    // A county without a city yields its own name alone. A city without a province yields city and
    // county. For example, 河南省 + 郑州市 + 金水区 gives "河南省郑州市金水区".
    if (const std::optional<City> city = county.city()) {
        if (const std::optional<Province> province = city->province())
            name += province->name();
        name += city->name();
    }
    return name + county.name();
}

void SelectProvinceViewController::viewDidLoad()
{
    sectionIndexTitles_ = Province::provinceSectionIndexTitles();
    // "#" first puts the located section at index 0. Each list built below matches the title at
    // the same position.
    sectionTitles_ = QStringList{LocatedSectionTitle} + sectionIndexTitles_;
    sectionedProvinceArray_.clear();
    for (const QString &letter : std::as_const(sectionTitles_))
        sectionedProvinceArray_.append(Province::provincesWithFirstLetter(letter));

    RegionListViewController::viewDidLoad();

    const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo();
    // The test is isNull, not isEmpty, so any stored province name, even an empty one, skips the
    // request.
    if (record && !record->locationProvinceStr().isNull()) {
        // Located before, for this record: no request.
        selectCityButtonTitle_ = record->locationProvinceStr();
        citystr_ = record->locationCityStr();
        // Empty when the stored name matches no province of the list; the located row then does
        // nothing when tapped.
        temporaryprovince_ = entryNamed(sectionedProvinceArray_, selectCityButtonTitle_);
        return;
    }
    QPointer<SelectProvinceViewController> self(this);
    setupBusinessInfoTransformCoordinateToCityCodeWithCompletionBlock([self](const CoordinateToCity::Ptr &city) {
        // A region without a district code leaves the located row as it was.
        if (!self || city->districtCode().isEmpty())
            return;
        self->selectCityButtonTitle_ = city->provName();
        self->citystr_ = city->cityName();
        self->tableView()->reloadData();
        self->temporaryprovince_ = entryNamed(self->sectionedProvinceArray_, city->provName());
    });
}

void SelectProvinceViewController::viewWillDisappear(bool animated)
{
    // Cancelled on every disappearance, including a push to the city list. On return the row keeps
    // its last text, because nothing here starts the request again.
    RegionListViewController::viewWillDisappear(animated);
    // The located row is only worth its request while the list is in sight.
    runningRequest_.cancel();
}

void SelectProvinceViewController::setupBusinessInfoTransformCoordinateToCityCodeWithCompletionBlock(
    CoordinateToCityBlock completion)
{
    // A second call while a request runs is dropped, including its completion.
    if (runningRequest_.isRunning())
        return;
    // The callbacks are cleared when the list goes (ScreenRequest), so `this` is alive in them.
    runningRequest_.startWithReplyBlock(translateLatLonRequest(), [this, completion = std::move(completion)](
                                                                       const QJsonObject &reply, const kit::Error &error) {
        const LocatedRegionReply located = readLocatedRegionReply(reply, error);
        // An unanswered reply shows "定位失败" before replyRoad picks the login or the network tip.
        if (!located.read.answered()) {
            showLocationFailed();
            replyRoad(this, reply, error);   // login on an expired session, else the network tip
            return;
        }
        // Any answered reply first removes a tip still showing.
        Tips::hideShowingTip();
        if (located.read.refused()) {
            showLocationFailed();
            return;
        }
        const CoordinateToCity::Ptr city = located.city;
        // An answer without a region changes neither the row nor the record and skips the
        // completion.
        if (!city)
            return;
        if (const MerchantsInfo::Ptr record = MerchantsInfo::sharedMerchantsInfo()) {
            // Kept in the record (saved with it by the next step that saves), so that later lists
            // need no request.
            record->setLocationProvinceStr(city->provName());
            // The record is written before the completion runs, so the completion and any later
            // list see the same names.
            record->setLocationCityStr(city->cityName());
        }
        if (completion)
            completion(city);
    });
}

void SelectProvinceViewController::showLocationFailed()
{
    // Only the row text changes; a located province found earlier stays tappable.
    selectCityButtonTitle_ = QStringLiteral("定位失败");
    tableView()->reloadData();
}

int SelectProvinceViewController::rowCount(int section) const
{
    return entryCount(sectionedProvinceArray_, section);
}

QString SelectProvinceViewController::rowText(const kit::IndexPath &path) const
{
    const Province *province = entryAt(sectionedProvinceArray_, path);
    return province ? province->name() : QString();
}

void SelectProvinceViewController::rowSelected(const kit::IndexPath &path)
{
    const Province *province = isLocatedSection(path.section) ? (temporaryprovince_ ? &*temporaryprovince_ : nullptr)
                                                              : entryAt(sectionedProvinceArray_, path);
    if (!province)
        return;   // the located row stays inert until its province is known to the store
    auto *cities = new SelectCityViewController;
    cities->setCountySelectedBlock(countySelectedBlock_);
    cities->setCurrentSelectedProvince(*province);
    // Only the located row passes the city name, so only then does the city list open with its
    // "自动定位" section.
    if (isLocatedSection(path.section))
        cities->setLocationCity(citystr_);
    pushList(cities);
}
