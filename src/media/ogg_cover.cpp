/*
 * Embeds a cover image into an already written Ogg Opus file through TagLib. It opens the file by
 * name, adds a picture block to the comment tag and saves in place, so the writer of the file has
 * to have closed it before.
 */
#include "media/ogg_cover.h"
#include "media/taglib_file_name.h"

#include <taglib/flacpicture.h>
#include <taglib/opusfile.h>
#include <taglib/xiphcomment.h>

namespace vantoli::media
{

bool AddOggCover(const std::string& path, const std::string& mimeType, const std::string& image, std::string& why)
{
    // The second argument skips reading the audio properties, which a tag edit does not need.
    TagLib::Ogg::Opus::File file(TagLibFileName(path), false);
    if (!file.isValid() || file.tag() == nullptr) {
        why = "TagLib cannot read the new file to add its cover";
        return false;
    }
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType(mimeType);
    picture->setData(TagLib::ByteVector(image.data(), static_cast<unsigned int>(image.size())));
    // The comment owns the picture from here on.
    file.tag()->addPicture(picture);
    if (!file.save()) {
        why = "TagLib cannot write the cover into the new file";
        return false;
    }
    return true;
}

} // namespace vantoli::media
