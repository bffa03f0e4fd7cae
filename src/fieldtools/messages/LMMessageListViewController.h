#pragma once
// LMMessageListViewController: "通知中心", the messages the business server addresses to the staff
// member, newest first, from the member's cache in the session. Each time the screen is shown it
// fetches the first page; the footer fetches the next. A row counts as read once it has been
// shown. A text message (type 1) expands in place; any other opens its page in the in-app web page.
#include "core/messages/LMMessageList.h"
#include "fieldtools/messages/MessagePagesScreen.h"

#include <memory>

class LMMessageListViewController : public MessagePagesScreen {
    Q_OBJECT
public:
    explicit LMMessageListViewController(QObject *parent = nullptr);

    // Row height: 44, the expanded row 65 plus the height of its text.
    qreal heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &path) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override;

protected:
    QString barTitle() const override { return QStringLiteral("通知中心"); }
    int itemCount() override;
    int firstPageNumber() const override { return 1; }
    int nextPageNumber() override;
    LMRequest::Ptr fetchPage(int pageNumber, PageDone done) override;
    void saveList() override;
    void registerCells(kit::TableView *table) override;

private:
    static std::shared_ptr<LMMessageList> list();
    void toggleExpansion(int row);
};
