-- The profile database (profiles.db in the user folder), made by the game
-- when the file holds no table at all. One row per player in profiles, one
-- row per scenario a player met in progress. The rows of a profile are
-- deleted together with it; the tables keep no foreign key to the design
-- database, which is attached to the connection as "content".

CREATE TABLE profiles (
    id           INTEGER PRIMARY KEY AUTOINCREMENT, -- never given twice, so old replays name no one else
    name         TEXT    NOT NULL,
    rank_points  INTEGER NOT NULL DEFAULT 0,
    id_rank      INTEGER NOT NULL DEFAULT 1,
    id_scenario  INTEGER NOT NULL DEFAULT 0,        -- the recent scenario; 0 when none
    serialized   TEXT,                              -- the profile archive: hint tutorials, custom scenario
    live_key     TEXT    NOT NULL DEFAULT '',
    last_session INTEGER NOT NULL DEFAULT 0          -- seconds since 1970 of the last activation or update
);

CREATE TABLE progress (
    id_profile   INTEGER NOT NULL,
    id_scenario  INTEGER NOT NULL,
    max_score    INTEGER NOT NULL DEFAULT 0,
    is_completed INTEGER NOT NULL DEFAULT 0,
    is_trophy    INTEGER NOT NULL DEFAULT 0,
    serialized   TEXT,                              -- the saved farm; NULL when there is none
    PRIMARY KEY (id_profile, id_scenario)
);
