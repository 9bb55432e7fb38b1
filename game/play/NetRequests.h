#pragma once

#include "game/core/NetManager.h"
#include "game/play/OnlineRequests.h"

#include <map>
#include <memory>
#include <string>

namespace Game
{
class Profile;

/** The greeting of the online service for one profile ("/live/hello") and
    what its reply said: whether the service is live, a message to show, the
    profile's key and the median score of each scenario. Every greeting is a
    request of its own, tagged with the profile it was sent for, so that a
    late reply to an earlier greeting is never taken for the answer to the
    last one. Shared by the main menu, which polls it, and the transport,
    which delivers into it; the reply's values are written on the transfer
    thread and read by the main thread only once isFinished() is true.

    States: sent (no flags), then finished with the reply, or finished and
    failed (the message then says so; nothing else was taken). */
class HelloRequest : public NetRequest
{
public:
    /// The longest key and message a reply may carry; a longer one refuses the reply.
    static const std::size_t kMaxKeyBytes = 256;
    static const std::size_t kMaxMessageBytes = 4096;
    /// What a failed greeting carries as its message.
    static const char* const kFailureMessage;

    explicit HelloRequest(int profileId);

    /** Reads the reply's root: "live", "msg", "key" and the children's "id"
        and "median". A number that is not a whole one, or a key or message
        longer than the bounds, throws QOR::Exception naming "/live/hello"
        and keeps nothing; the message is cleaned of invalid UTF-8 and
        control characters. The key is never logged. */
    void onReply(const TiXmlDocument& reply) override;
    /// "Fail!" to the log; the message says the greeting failed.
    void onError() override;

    int getProfileId() const { return mProfileId; }
    bool isLive() const { return mLive; }
    const std::string& getMessage() const { return mMessage; }
    const std::string& getKey() const { return mKey; }
    /// Median score by scenario id.
    const std::map<int, int>& getMedians() const { return mMedians; }

private:
    int mProfileId;              ///< the profile the greeting was sent for
    bool mLive = false;          ///< the service says it is live
    std::string mMessage;        ///< shown to the player; cleaned
    std::string mKey;            ///< the profile's key with the service
    std::map<int, int> mMedians; ///< median score by scenario id
};

/** The game's requests to the online service, over the application's
    transport: the greeting sent from the main menu and the score of a
    completed scenario. Nothing is sent while the online switch is off.
    Owned by the application side that made it; main thread only. */
class NetRequests : public OnlineRequests
{
public:
    static const char* const kHelloPath;    ///< "/live/hello"
    static const char* const kScorePath;    ///< "/live/score"
    static const char* const kReleaseBuild; ///< "3"

    /// A null transport sends nothing; so does a switch that is off.
    NetRequests(NetManager* net, bool liveOn, const std::string& publisher);

    /** Greets the service for the profile: a new request, owned by the
        caller and the transport together. Null when nothing is sent. */
    std::shared_ptr<HelloRequest> sendHelloRequest(const Profile& profile);
    /// Posts the farm's value of a completed scenario that defines goals; a scenario without is an assertion.
    void sendScoreRequest(const ScenarioState& state) override;

    /** The greeting's fields: "release_build", "publisher", and the
        profile's "key", or its name as "nick" while it has no key. */
    static NetParams helloFields(const Profile& profile, const std::string& publisher);
    /// The score's fields: "key", "scenario" and "valuation", in decimal.
    static NetParams scoreFields(const std::string& key, int scenarioId, int valuation);

    bool isLiveOn() const { return mLiveOn; }

private:
    NetManager* mpNet;      ///< the transport; not owned, may be null
    bool mLiveOn;           ///< dev.live
    std::string mPublisher; ///< build.publisher
};

} // namespace Game
