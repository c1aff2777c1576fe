/*
 * Loads an image file into a GL texture and hands out or replaces its pixels. A request goes
 * through readFile to _fileLoaded, which decodes the bytes, uploads them and reports through
 * finishLoad or finishData. Two numbers sent along with the request, init_tex and keep_buffer, say
 * whether a GL texture or the pixels are wanted. A file that is missing, cannot be decoded or is
 * refused by uploadTexture goes to fallBack, which sends a placeholder down the same path. The
 * setData methods work on imageBuffer_, so they need a read that kept the pixels first.
 */
#include "Graphics/Textures/Texture2D.h"

#include "Containers/MemberCallback.h"
#include "Graphics/GraphicsGL.h"
#include "TextureDecoding.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Kestovar
{

namespace
{

const char* const kPlaceholder = "NO_TEX.png";

// Builds the flags that _fileLoaded reads back. Loading sends 1 and 0, _getData sends 0 and 1.
PropertyList readRequest(int initTex, int keepBuffer)
{
    PropertyList userData;
    userData.setValueForKey("init_tex", Property(initTex));
    userData.setValueForKey("keep_buffer", Property(keepBuffer));
    return userData;
}

} // namespace

Texture2D::Texture2D(const std::string& fileName, const TextureSettings& settings)
    : Texture(fileName, settings, TextureTypeTexture2D)
{
}

Texture2D::~Texture2D()
{
    if (name_ != NO_TEXTURE)
    {
        glDeleteTextures(1, &name_);
        GraphicsGL::forgetTexture(name_);
        imageBuffer_ = SharedPtr<ColorArray>();
    }
}

SharedPtr<Texture> createTexture2D(const std::string& fileName)
{
    return SharedPtr<Texture>(new Texture2D(fileName, TextureSettings()));
}

SharedPtr<Texture> createTexture2D(const std::string& fileName, const TextureSettings& settings)
{
    return SharedPtr<Texture>(new Texture2D(fileName, settings));
}

void Texture2D::loadFromFile(SharedPtr<Callback> callback, FileManager::PlatformPolicy policy)
{
    // The members are set before the read starts, so they are in place however soon the answer
    // comes.
    loadCallback_ = callback;
    policy_ = policy;
    fileKind_ = 0;
    initFromFileName();
}

void Texture2D::initFromFileName()
{
    readFile(fileName_, readRequest(1, 0), policy_);
}

void Texture2D::readFile(const std::string& path, const PropertyList& userData, FileManager::PlatformPolicy policy)
{
    // Each read gets a callback object of its own, so several reads of one texture can be pending
    // together.
    SharedPtr<Callback> callback(new MemberCallback<Texture2D>(this, &Texture2D::_fileLoaded));
    FileManager::getInstancePtr()->readFile(path, callback, userData, policy);
}

void Texture2D::reload(SharedPtr<Callback> callback, FileManager::PlatformPolicy policy)
{
    Logger::printf("Kestovar", Logger::Debug, "Texture2D::reload( %s )\n", fileName_.c_str());
    // The old GL texture goes before the read starts, so name_ is NO_TEXTURE until the new image
    // is uploaded. Holders of a copied name, such as Subtexture, have to fetch it again.
    if (name_ != NO_TEXTURE)
    {
        glDeleteTextures(1, &name_);
        GraphicsGL::forgetTexture(name_);
        name_ = NO_TEXTURE;
    }
    loadCallback_ = callback;
    policy_ = policy;
    fileKind_ = 0;
    initFromFileName();
}

void Texture2D::_fileLoaded(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    // Takes ownership of the file bytes, so each return below frees them.
    std::unique_ptr<char[]> buffer(params->buffer);
    Logger::printf(kEngineChannel, Logger::Debug, "texture file loaded (%s)\n", fileName_.c_str());

    const int initTex = params->userData["init_tex"].asInt();
    const int keepBuffer = params->userData["keep_buffer"].asInt();
    // Tells a failed placeholder from a failed ordinary file, which keeps fallBack from asking for
    // the placeholder over and over.
    const bool isPlaceholder = StringHelper::stringContains(params->path, kPlaceholder);

    if (!buffer)
    {
        if (isPlaceholder)
        {
            Logger::printf(kEngineChannel, Logger::Error, "no placeholder texture either (%s) for '%s'\n",
                           params->path.c_str(), fileName_.c_str());
        }
        else
        {
            Logger::printf(kEngineChannel, Logger::Debug, "FAILED TO FIND TEXTURE: %s\n", params->path.c_str());
        }
        fallBack(*params, isPlaceholder, initTex, keepBuffer);
        return;
    }

    // Taken from the path that was read, so after a fallback it describes the placeholder and not
    // fileName_.
    fileKind_ = textureFileKind(params->path);
    // keep says whether the pixels can be stored, while keepBuffer still says that they were asked
    // for. The two are separate so that finishData can answer with a null array when the layout
    // does not allow keeping them.
    bool keep = keepBuffer == 1;
    if (keep && (settings_.colorspace != ColorspaceR8G8B8A8 || fileKind_ == TextureFilePVR))
    {
        Logger::printf("Kestovar", Logger::Error,
                       "ERROR!  cannot keep buffer on image with colorspace that is not R8G8B8A8!\n");
        keep = false;
    }

    DecodedTexture decoded;
    const bool driverTakesPVRTC = GraphicsGL::getExtensions().pvrtc;
    if (!decodeTextureFile(reinterpret_cast<const uint8_t*>(buffer.get()), params->length, TextureFileKind(fileKind_),
                           settings_, driverTakesPVRTC, decoded))
    {
        switch (fileKind_)
        {
            case TextureFilePVR:
                Logger::printf(kEngineChannel, Logger::Error, "error loading compressed image! --> filename:%s (%s)\n",
                               params->path.c_str(), decoded.error.c_str());
                break;
            case TextureFileKEST:
                Logger::printf(kEngineChannel, Logger::Error,
                               "error loading kestovar raw texture --> filename:%s (%s)\n", params->path.c_str(),
                               decoded.error.c_str());
                break;
            default:
                Logger::printf(kEngineChannel, Logger::Error, "error loading image!  reason: %s\n  --> filename:%s\n",
                               decoded.error.c_str(), params->path.c_str());
                break;
        }
        // A broken file shows the placeholder, like a missing one.
        fallBack(*params, isPlaceholder, initTex, keepBuffer);
        return;
    }

    // A KEST file states its own colour space, which wins over the requested one.
    if (fileKind_ == TextureFileKEST && decoded.fileColorspace != settings_.colorspace)
    {
        settings_.colorspace = TextureInMemoryColorspace(decoded.fileColorspace);
        settings_.reloadNeeded = true;
    }

    // A request from _getData has 0 here, so an existing GL texture is left as it is.
    if (initTex == 1)
    {
        if (name_ != NO_TEXTURE)
        {
            // Two reads of this texture were pending at once (a reload while
            // a handler that answers later still held the first read): the
            // later answer replaces the image.
            glDeleteTextures(1, &name_);
            GraphicsGL::forgetTexture(name_);
            name_ = NO_TEXTURE;
        }
        // A false result leaves name_ at NO_TEXTURE, so the placeholder can be uploaded in its
        // turn.
        if (!uploadTexture(decoded))
        {
            // GL holds nothing for it: shown as a broken file would be.
            fallBack(*params, isPlaceholder, initTex, keepBuffer);
            return;
        }
        finishLoad();
    }
    // keep has already ruled out colour spaces other than R8G8B8A8, so the pixels have the four
    // bytes that bufferFromImageData expects. The padded size is stored, matching width_ and
    // height_.
    if (keep && fileKind_ == TextureFileImage)
    {
        imageBuffer_ = bufferFromImageData(static_cast<const uint8_t*>(decoded.pixels), decoded.pw, decoded.ph);
    }
    if (keepBuffer == 1)
    {
        finishData(keep && fileKind_ == TextureFileImage ? imageBuffer_ : SharedPtr<ColorArray>());
    }
}

// Asks for the placeholder beside the failed file, with the same userData, so that its answer
// completes the original request. If getPath gives "textures/", the next read is
// "textures/NO_TEX.png". When the placeholder has failed as well, the callbacks are still
// answered: finishLoad can then run with name_ at NO_TEXTURE, and finishData passes a null array.
void Texture2D::fallBack(const FileManager::ReadFileCallbackParameters& params, bool isPlaceholder, int initTex,
                         int keepBuffer)
{
    if (!isPlaceholder)
    {
        readFile(StringHelper::getPath(params.path) + kPlaceholder, params.userData, FileManager::PLATFORM_TAGGED);
        return;
    }
    if (initTex == 1)
    {
        finishLoad();
    }
    if (keepBuffer == 1)
    {
        finishData(SharedPtr<ColorArray>());
    }
}

bool Texture2D::uploadTexture(const DecodedTexture& decoded)
{
    // Holds because _fileLoaded deletes an earlier texture before it calls this; otherwise the old
    // name would be overwritten and never deleted.
    KESTOVAR_ASSERT(name_ == NO_TEXTURE, "name_ == NO_TEXTURE");
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The padded size is compared because that is what GL is given. If the query leaves maxSize at
    // 0, the limit is unknown and the test is skipped.
    if (maxSize > 0 && (decoded.pw > uint32_t(maxSize) || decoded.ph > uint32_t(maxSize)))
    {
        Logger::printf(kEngineChannel, Logger::Error,
                       "texture '%s' is %ux%u once padded, more than the %d this GL takes; refused\n",
                       fileName_.c_str(), decoded.pw, decoded.ph, int(maxSize));
        return false;
    }
    // Errors left by earlier calls are not this upload's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    name_ = texture;
    GraphicsGL::resetTextureBindings();
    // This also binds the new name, which the upload calls below depend on, so it has to stay
    // ahead of them.
    _applySettings();
    // Rows are read without padding between them. Under GL's default alignment of 4, a row of
    // three 16-bit pixels would be taken as 8 bytes instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (decoded.compressed)
    {
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, decoded.internalFormat, GLsizei(decoded.pw), GLsizei(decoded.ph), 0,
                               GLsizei(decoded.dataSize), decoded.pixels);
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR)
        {
            Logger::printf(kEngineChannel, Logger::Error,
                           "Error creating gl texture from compressed data for file '%s' --> 0x%04X\n",
                           fileName_.c_str(), error);
        }
    }
    else
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(decoded.format), GLsizei(decoded.pw), GLsizei(decoded.ph), 0,
                     decoded.format, decoded.type, decoded.pixels);
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR)
        {
            Logger::printf(kEngineChannel, Logger::Error,
                           "Error creating gl texture for file '%s' (%ux%u) --> 0x%04X; refused\n", fileName_.c_str(),
                           decoded.pw, decoded.ph, error);
            // Undone completely, because the placeholder's upload asserts that name_ is empty.
            glDeleteTextures(1, &name_);
            GraphicsGL::forgetTexture(name_);
            name_ = NO_TEXTURE;
            return false;
        }
    }
    // size_ is the visible image, width_ and height_ the padded storage. A 100x60 image in 128x64
    // gives maxU_ = 100/128 = 0.781 and maxV_ = 60/64 = 0.9375.
    size_ = Vector2(float(decoded.width), float(decoded.height));
    width_ = decoded.pw;
    height_ = decoded.ph;
    minU_ = 0.0f;
    minV_ = 0.0f;
    maxU_ = float(decoded.width) / float(decoded.pw);
    maxV_ = float(decoded.height) / float(decoded.ph);
    return true;
}

void Texture2D::finishLoad()
{
    // Taken out first: the callback may start another load of this texture.
    SharedPtr<Callback> callback = loadCallback_;
    loadCallback_ = SharedPtr<Callback>();
    if (callback)
    {
        // A local copy stays valid during the call even if the callback releases this texture.
        std::string name = fileName_;
        callback->invoke(&name);
    }
}

void Texture2D::finishData(const SharedPtr<ColorArray>& pixels)
{
    SharedPtr<Callback> callback = dataCallback_;
    // Cleared before the call, so a callback that asks for data again does not have its new
    // request erased.
    dataCallback_ = SharedPtr<Callback>();
    if (callback)
    {
        TextureDataCallbackParameters params{this, pixels};
        callback->invoke(&params);
    }
}

// Answers before returning when the file is PVR, with a null array, or when the pixels are already
// kept. Otherwise the file is read again and finishData calls the callback. A caller has to cope
// with either timing and with null pixels.
void Texture2D::_getData(SharedPtr<Callback> callback)
{
    if (fileKind_ == TextureFilePVR)
    {
        Logger::printf(kEngineChannel, Logger::Error, "cannot get data on compressed texture '%s'!\n",
                       fileName_.c_str());
        if (callback)
        {
            TextureDataCallbackParameters params{this, SharedPtr<ColorArray>()};
            callback->invoke(&params);
        }
        return;
    }
    if (imageBuffer_)
    {
        Logger::printf("Kestovar", Logger::Debug, "Texture2D::_getData() - returning EXISTING data\n");
        if (callback)
        {
            // The kept array itself is shared, so writing to it changes what a later partial
            // setData uploads.
            TextureDataCallbackParameters params{this, imageBuffer_};
            callback->invoke(&params);
        }
        return;
    }
    Logger::printf("Kestovar", Logger::Debug, "Texture2D::_getData() - reading data from disk\n");
    dataCallback_ = callback;
    readFile(fileName_, readRequest(0, 1), policy_);
}

// Replaces all the pixels, in memory and in GL. It needs the buffer left by a read with
// keep_buffer set, and the colours are copied, so the caller's array stays its own.
void Texture2D::setData(SharedPtr<ColorArray> data)
{
    if (fileKind_ == TextureFilePVR || !data || !imageBuffer_)
    {
        Logger::printf(kEngineChannel, Logger::Error, "Cannot set data on compressed texture '%s'!\n",
                       fileName_.c_str());
        return;
    }
    // The count is that of the padded image: a 100x60 picture stored as 128x64 takes 8192 colours.
    KESTOVAR_ASSERT(data->size() == imageBuffer_->size(), "data->size() == imageBuffer_->size()");
    *imageBuffer_ = *data;
    if (name_ != NO_TEXTURE)
    {
        GraphicsGL::bindTexture(name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width_), GLsizei(height_), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     imageBuffer_->data());
    }
}

// Copies a rectangle from (sx, sy) in data, whose rows are rowLength colours long, to (d_x, dy) in
// the kept buffer, then uploads the whole buffer once.
void Texture2D::setData(SharedPtr<ColorArray> data, int sx, int sy, int d_x, int dy, int width, int height,
                        int rowLength)
{
    if (fileKind_ == TextureFilePVR || !data || !imageBuffer_)
    {
        Logger::printf(kEngineChannel, Logger::Error, "Cannot set data on compressed texture '%s'!\n",
                       fileName_.c_str());
        return;
    }
    // The row checks in the loop cannot catch this case: a row running past the right edge would
    // still lie inside the array and spill into the start of the next row.
    KESTOVAR_ASSERT(d_x + width <= int(width_), "d_x + width <= width_");
    // Tested while the values are signed, since a negative one would turn into a huge offset as
    // size_t.
    KESTOVAR_ASSERT(sx >= 0 && sy >= 0 && d_x >= 0 && dy >= 0 && width >= 0 && height >= 0 && rowLength >= 0,
                    "setData rectangle must not be negative");
    ColorArray& target = *imageBuffer_;
    const ColorArray& source = *data;
    for (int r = 0; r < height; ++r)
    {
        // With sx 2, sy 1 and rowLength 10, the first row starts at 2 + 1 * 10 = 12. With d_x 4,
        // dy 3 and width_ 128, it lands at 4 + 128 * 3 = 388.
        const size_t from = size_t(sx) + size_t(sy + r) * size_t(rowLength);
        const size_t to = size_t(d_x) + size_t(width_) * size_t(dy + r);
        KESTOVAR_ASSERT(from + size_t(width) <= source.size(), "setData source rectangle outside the data");
        KESTOVAR_ASSERT(to + size_t(width) <= target.size(), "setData rectangle outside the texture");
        std::memcpy(target.data() + to, source.data() + from, size_t(width) * sizeof(Color));
    }
    if (name_ != NO_TEXTURE)
    {
        GraphicsGL::bindTexture(name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width_), GLsizei(height_), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     target.data());
    }
}

void Texture2D::_applySettings()
{
    // Without a GL name there is nothing to set yet; uploadTexture calls this again once it has
    // one.
    if (name_ == NO_TEXTURE)
    {
        return;
    }
    GraphicsGL::bindTexture(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(settings_.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(settings_.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(settings_.wrapU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(settings_.wrapV));
}

// Copies the pixels, so the result outlives the file data released at the end of _fileLoaded.
// bytes must hold width * height * 4 bytes, which is 32768 for 128x64.
SharedPtr<ColorArray> Texture2D::bufferFromImageData(const uint8_t* bytes, uint32_t width, uint32_t height)
{
    SharedPtr<ColorArray> buffer(new ColorArray(size_t(width) * height, Color(0, 0, 0, 255)));
    static_assert(sizeof(Color) == 4, "Color is four bytes");
    std::memcpy(buffer->data(), bytes, buffer->size() * sizeof(Color));
    return buffer;
}

} // namespace Kestovar
