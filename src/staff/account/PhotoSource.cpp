/*
 * Asks where a staff page's photo should come from, presents the shared picker for that answer,
 * and hands back the picked image. The sheet's button set depends on whether the device has a
 * camera.
 */
#include "staff/account/PhotoSource.h"

using namespace Qt::StringLiterals;

namespace PhotoSource {

void showSheet(kit::ViewController *screen, kit::ActionSheetDelegate *delegate, bool withAlbum)
{
    const bool camera = kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera);
    QStringList buttons;
    // With a camera and withAlbum both buttons are shown, with a camera alone only "拍照", and
    // without a camera only "相册".
    if (camera)
        buttons << u"拍照"_s;
    if (!camera || withAlbum)
        buttons << u"相册"_s;
    auto *sheet = new kit::ActionSheet(camera ? u"选取照片来源"_s : u"选择照片来源"_s, delegate, u"取消"_s, QString(), buttons);
    sheet->showInView(screen->view());
}

void openPicker(kit::ViewController *screen, kit::ImagePickerController *picker, kit::ActionSheet *sheet, int buttonIndex)
{
    // Nothing opens without a picker, for the cancel button, or while the screen already presents
    // something.
    if (!picker || buttonIndex == sheet->cancelButtonIndex() || screen->presentedViewController())
        return;
    // The source is chosen by button title, because indexes shift with the buttons the sheet
    // shows.
    const bool camera = sheet->buttonTitleAtIndex(buttonIndex) == u"拍照"_s;
    picker->setSourceType(camera ? kit::ImagePickerController::SourceType::Camera
                                 : kit::ImagePickerController::SourceType::PhotoLibrary);
    screen->presentViewController(picker, true);
}

QImage takePicked(kit::ImagePickerController *picker, const QVariantMap &info)
{
    if (picker)
        picker->dismissViewController(true);
    // A missing original image gives a null QImage, which callers treat as no photo.
    return info.value(kit::ImagePickerControllerOriginalImage).value<QImage>();
}

} // namespace PhotoSource
