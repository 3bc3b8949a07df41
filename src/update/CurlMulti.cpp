/*
 * Drives the transfers through one libcurl multi handle and reports how each ended. AddCURL()
 * files a transfer as running or refused, and Perform() gathers both sorts of ending in a local
 * list before it calls any handler.
 */
#include "update/CurlMulti.h"

#include "update/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {
void initialiseCurlOnce()
{
    // libcurl's global setup must come before any handle is made, and once per process is enough.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

CurlMulti::CurlMulti()
{
    initialiseCurlOnce();
    mMulti = curl_multi_init();
}

CurlMulti::~CurlMulti()
{
    // Each handle leaves the multi handle before clearing the list can release its transfer; the
    // multi handle itself goes last.
    for (const auto &t : mRunning) {
        if (mMulti && t->handle())
            curl_multi_remove_handle(static_cast<CURLM *>(mMulti), static_cast<CURL *>(t->handle()));
    }
    mRunning.clear();
    if (mMulti)
        curl_multi_cleanup(static_cast<CURLM *>(mMulti));
}

void CurlMulti::AddCURL(std::shared_ptr<CurlTransfer> transfer)
{
    if (!transfer)
        return;
    void *easy = transfer->prepare();
    if (!mMulti || !easy ||
        curl_multi_add_handle(static_cast<CURLM *>(mMulti), static_cast<CURL *>(easy)) != CURLM_OK) {
        // Kept for Perform(), so a Finished handler never runs inside AddCURL().
        mRefused.push_back(std::move(transfer));
        return;
    }
    mRunning.push_back(std::move(transfer));
}

void CurlMulti::Perform()
{
    std::vector<std::pair<std::shared_ptr<CurlTransfer>, int>> ended;
    for (auto &t : mRefused)
        ended.emplace_back(std::move(t), static_cast<int>(CURLE_OUT_OF_MEMORY));
    mRefused.clear();

    if (mMulti && !mRunning.empty()) {
        int stillRunning = 0;
        curl_multi_perform(static_cast<CURLM *>(mMulti), &stillRunning);
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(static_cast<CURLM *>(mMulti), &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            // The message is only valid until the next multi call.
            CURL *easy = msg->easy_handle;
            const int result = static_cast<int>(msg->data.result);
            curl_multi_remove_handle(static_cast<CURLM *>(mMulti), easy);
            const auto at = std::find_if(mRunning.begin(), mRunning.end(),
                                         [easy](const auto &t) { return t->handle() == easy; });
            if (at == mRunning.end())
                continue;
            // Asked before the pointer is moved from the list, which leaves it null.
            const int reported = (*at)->finishedResult(result);
            ended.emplace_back(std::move(*at), reported);
            mRunning.erase(at);
        }
    }
    // Every ended transfer is off the list before the first handler runs.
    for (auto &[t, result] : ended) {
        // The local list keeps the transfer alive during its handler, and a nested Perform() has a
        // list of its own.
        if (t->Finished)
            t->Finished(*t, result);
    }
}
