#pragma once
// Where a staff page takes a photo from: the sheet that asks ("选取照片来源" with "拍照" where the
// device has a camera, else "选择照片来源" with "相册"), the picker opened for the answer, and
// the picture it hands back.
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

#include <QImage>

namespace PhotoSource {

// Shows the sheet over the screen's view; withAlbum also offers "相册" beside "拍照".
void showSheet(kit::ViewController *screen, kit::ActionSheetDelegate *delegate, bool withAlbum);
// Presents the picker for the sheet's answer (nothing for "取消" or while the screen presents).
void openPicker(kit::ViewController *screen, kit::ImagePickerController *picker, kit::ActionSheet *sheet, int buttonIndex);
// Dismisses the picker and hands back the picked picture (null when there is none).
QImage takePicked(kit::ImagePickerController *picker, const QVariantMap &info);

} // namespace PhotoSource
