#pragma once
// One row of the message centre: a read mark, the title, the time ("HH:mm" today, "MM-dd"
// otherwise) and, when the row is expanded, the message text under them. The bulletin row
// (LumioTabloidCell) builds on it.
#include "core/messages/LMMessageModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QPointer>

class LMMessageCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static const QString reuseIdentifier;   // "MessageCellIdentifier"

    explicit LMMessageCell(const QString &identifier = reuseIdentifier);

    // The height of a message text in the row: system font 15, wrapped anywhere within 275 points.
    static qreal contentHeight(const QString &content);
    // "HH:mm" when the time falls on today's date, otherwise "MM-dd"; empty without a time.
    static QString timeText(const QDateTime &createTime, const QDateTime &now = QDateTime::currentDateTime());

    void setMessage(const LMMessageModel::Ptr &message);
    LMMessageModel::Ptr message() const { return message_; }
    bool isFirstRow() const { return isFirstRow_; }
    void setIsFirstRow(bool first);
    bool islastRow() const { return islastRow_; }
    void setIslastRow(bool last);
    bool expand() const { return expand_; }
    void setExpand(bool expand);

    // Outlets.
    kit::ImageView *topLineImageView() const { return topLineImageView_; }
    kit::ImageView *readLogoImageView() const { return readLogoImageView_; }
    kit::Label *titleLabel() const { return titleLabel_; }
    kit::Label *contentLabel() const { return contentLabel_; }
    kit::Label *timeLabel() const { return timeLabel_; }
    kit::ImageView *bottomLineImgVIew() const { return bottomLineImgVIew_; }

    void layoutSubviews() override;

protected:
    // Shows the unread mark for an unread item and none for a read one.
    void showReadMark(bool hasBeenRead);

    QPointer<kit::ImageView> topLineImageView_;
    QPointer<kit::ImageView> readLogoImageView_;
    QPointer<kit::Label> titleLabel_;
    QPointer<kit::Label> contentLabel_;
    QPointer<kit::Label> timeLabel_;
    QPointer<kit::ImageView> bottomLineImgVIew_;

private:
    LMMessageModel::Ptr message_;
    bool isFirstRow_ = false;
    bool islastRow_ = false;
    bool expand_ = false;
};
