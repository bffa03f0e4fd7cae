#pragma once
// The common frame of the three region lists (provinces, cities of a province, counties of a
// city): a picker presented modally inside a navigation controller whose bar is hidden, each list
// drawing its own top bar with "取消", which closes the whole picker. Below the bar a table of
// letter sections, each headed by its letter and listed in the index down the right edge; the
// province and city lists may start with the located section "#", headed "自动定位", whose one row
// shows the located name in the accent blue.
//
// A list says what its sections hold; this class draws them and passes the taps on.
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/ImitateNavigationBarView.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class County;

// What a region list hands back to its caller: the county picked.
using CountySelectedBlock = std::function<void(const County &)>;

class RegionListViewController : public kit::ViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate {
    Q_OBJECT
public:
    // The title of the located section's header, and the title its section carries.
    static const QString LocatedSectionHeader;   // "自动定位"
    static const QString LocatedSectionTitle;    // "#"

    explicit RegionListViewController(QObject *parent = nullptr);

    ImitateNavigationBarView *navigationBar() const { return navigationBar_; }
    kit::View *containerView() const { return containerView_; }
    kit::TableView *tableView() const { return tableView_; }

    // Closes the whole picker, animated, without choosing.
    void dismiss();

    // TableViewDataSource / TableViewDelegate
    int numberOfSectionsInTableView(kit::TableView *) override;
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    QStringList sectionIndexTitlesForTableView(kit::TableView *) override;
    qreal heightForHeaderInSection(kit::TableView *, int) override { return 20; }
    kit::View *viewForHeaderInSection(kit::TableView *, int section) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

    // The top bar's title ("选择省份", ...).
    virtual QString listTitle() const = 0;
    // The identifier its cells are registered under ("ProvinceCell", ...).
    virtual QString cellIdentifier() const = 0;
    // The titles of the sections, in order: "#" for the located section, else the letter.
    virtual QStringList sectionTitles() const = 0;
    // The rows of a letter section (the located section has one row, see locatedRowText).
    virtual int rowCount(int section) const = 0;
    virtual QString rowText(const kit::IndexPath &path) const = 0;
    // The located row's text (empty while unknown).
    virtual QString locatedRowText() const { return {}; }
    // A tap on a row (already deselected).
    virtual void rowSelected(const kit::IndexPath &path) = 0;

    bool isLocatedSection(int section) const;
    // The entry of a sectioned list at a row, or null outside it.
    template <class T>
    static const T *entryAt(const QList<QList<T>> &sections, const kit::IndexPath &path)
    {
        if (path.section < 0 || path.section >= sections.size())
            return nullptr;
        const QList<T> &entries = sections.at(path.section);
        return path.row >= 0 && path.row < entries.size() ? &entries.at(path.row) : nullptr;
    }
    template <class T>
    static int entryCount(const QList<QList<T>> &sections, int section)
    {
        return section >= 0 && section < sections.size() ? int(sections.at(section).size()) : 0;
    }
    // The entry of the letter sections (all but the first) named exactly so.
    template <class T>
    static std::optional<T> entryNamed(const QList<QList<T>> &sections, const QString &name)
    {
        for (qsizetype s = 1; s < sections.size(); ++s)
            for (const T &entry : sections.at(s))
                if (entry.name() == name)
                    return entry;
        return std::nullopt;
    }
    // Pushes a further list of the same picker.
    void pushList(kit::ViewController *list);

private:
    QPointer<kit::View> containerView_;
    QPointer<ImitateNavigationBarView> navigationBar_;
    QPointer<kit::TableView> tableView_;
};
