#pragma once
// lumioTabloidVC: "Lumio小报", the company bulletins, newest first, from the member's cache in the
// session. Built like the message centre: the first page (page 0) each time the screen is shown,
// the next page from the footer. Every row is 80 points high and never expands; showing a row
// leaves its read flag alone, tapping it marks it read and opens its page. The footer offers a
// further page only while the pages come back full.
#include "core/messages/LumioTabloidList.h"
#include "fieldtools/messages/MessagePagesScreen.h"

#include <memory>

class lumioTabloidVC : public MessagePagesScreen {
    Q_OBJECT
public:
    explicit lumioTabloidVC(QObject *parent = nullptr);

    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return 80; }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    QString barTitle() const override { return QStringLiteral("Lumio小报"); }
    int itemCount() override;
    int firstPageNumber() const override { return 0; }
    int nextPageNumber() override;
    LMRequest::Ptr fetchPage(int pageNumber, PageDone done) override;
    void saveList() override;
    void registerCells(kit::TableView *table) override;

private:
    static std::shared_ptr<LumioTabloidList> list();
};
