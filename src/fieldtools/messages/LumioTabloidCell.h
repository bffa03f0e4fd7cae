#pragma once
// One row of the bulletins: the picture, the read mark, the headline and the publication time
// ("yyyy-MM-dd HH:mm"). The picture comes from the image downloader: at once when it already holds
// it, otherwise when its download ends ("icon-57" when it fails). A cell reused for another
// bulletin drops the download of the one before, so a late picture never lands on the wrong row.
#include "core/messages/LumioTabloidModel.h"
#include "fieldtools/messages/LMMessageCell.h"
#include "platform/Http.h"

class LumioTabloidCell : public LMMessageCell {
    Q_OBJECT
public:
    static const QString reuseIdentifier;   // "LumioTabloidCellIdentifier"

    LumioTabloidCell();
    ~LumioTabloidCell() override;

    static QString timeText(const QDateTime &createTime);

    void setMessage(const LumioTabloidModel::Ptr &item);
    LumioTabloidModel::Ptr item() const { return item_; }
    kit::ImageView *titleImgView() const { return titleImgView_; }
    // The address whose picture the cell shows or waits for.
    QString pictureAddress() const { return pictureAddress_; }

    void prepareForReuse() override;

private:
    void loadPicture(const QString &address);
    void dropDownload();

    QPointer<kit::ImageView> titleImgView_;
    LumioTabloidModel::Ptr item_;
    QString pictureAddress_;
    kit::HttpRequest::Ptr download_;
};
