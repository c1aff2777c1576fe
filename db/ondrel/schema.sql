-- The main game's player database ("ondrel-Lite.db"): every table the game
-- reads and updates. The game never creates tables or inserts rows; all rows
-- come from the files in rows/ (and, for an installed game, from update
-- scripts). Column order follows the game's shared column lists.
--
-- Truth values are stored as 1 and 0, colours as "r g b" text, dates as text
-- that SQLite's strftime reads.

-- Named switches.
CREATE TABLE Settings (
    Name  TEXT PRIMARY KEY NOT NULL,
    Value INTEGER
);

-- Named player events and stored values. EventValue holds an integer (64-bit
-- where needed) or, for "GUID" once made, the identifier text.
CREATE TABLE PlayerData (
    ID               INTEGER PRIMARY KEY,
    EventName        TEXT UNIQUE NOT NULL,
    EventValue       INTEGER DEFAULT 0,
    EventStringValue TEXT DEFAULT ''
);

-- Level packs. ID orders the packs of a storyline (and is the row id, so the
-- table's own order is ID order); a negative ID marks a bonus pack.
CREATE TABLE LevelPackInfo (
    ID                INTEGER PRIMARY KEY,
    PackName          TEXT UNIQUE NOT NULL,
    Unlocked          INTEGER NOT NULL DEFAULT 0,
    HasPlayed         INTEGER NOT NULL DEFAULT 0,
    StarsRequired     INTEGER NOT NULL DEFAULT 0,
    TileTexture       TEXT DEFAULT '',
    LightingColor     TEXT DEFAULT '255 255 255',
    CurtainTexture    TEXT DEFAULT '',
    LockColor         TEXT DEFAULT '255 255 255',
    HasAlerted        INTEGER NOT NULL DEFAULT 0,
    PackType          INTEGER NOT NULL DEFAULT 0,
    Hidden            INTEGER NOT NULL DEFAULT 0,
    PackIcon          TEXT DEFAULT '',
    StartDate         TEXT,
    EndDate           TEXT,
    Storyline         INTEGER NOT NULL DEFAULT 0,
    DuckTextureSuffix TEXT DEFAULT '',
    FB_AlbumName      TEXT DEFAULT '',
    DisplayPackName   TEXT DEFAULT '',
    GrayType          INTEGER NOT NULL DEFAULT 0
);

-- Levels. ID orders the levels of a pack (and is the row id). Name is unique
-- within a pack; the mystery storyline reuses the names of other storylines.
CREATE TABLE LevelInfo (
    ID                INTEGER PRIMARY KEY,
    Name              TEXT NOT NULL,
    Filename          TEXT NOT NULL,
    PackName          TEXT NOT NULL,
    Stars             INTEGER NOT NULL DEFAULT 0,
    Unlocked          INTEGER NOT NULL DEFAULT 0,
    TimesPlayed       INTEGER NOT NULL DEFAULT 0,
    TimesFinished     INTEGER NOT NULL DEFAULT 0,
    ParTime           REAL NOT NULL DEFAULT 60,
    BestScore         INTEGER NOT NULL DEFAULT 0,
    CollectibleFound  INTEGER NOT NULL DEFAULT -1,
    PlayTime          INTEGER NOT NULL DEFAULT 0,
    TimesRetried      INTEGER NOT NULL DEFAULT 0,
    IgnoreInStarCount INTEGER NOT NULL DEFAULT 0,
    Type              INTEGER NOT NULL DEFAULT 0,
    StartDate         TEXT,
    EndDate           TEXT,
    Available         INTEGER NOT NULL DEFAULT 1,
    IsBonus           INTEGER NOT NULL DEFAULT 0,
    UNIQUE (PackName, Name)
);
CREATE INDEX LevelInfoByFilename ON LevelInfo (Filename);
CREATE INDEX LevelInfoByName ON LevelInfo (Name);

-- Collectibles; ID is also stored in LevelInfo.CollectibleFound.
CREATE TABLE CollectibleInfo (
    ID        INTEGER PRIMARY KEY,
    Unlocked  INTEGER NOT NULL DEFAULT 0,
    Basename  TEXT DEFAULT '',
    HasViewed INTEGER NOT NULL DEFAULT 0
);

-- The second character's food items.
CREATE TABLE FoodInfo (
    ID         INTEGER PRIMARY KEY,
    Basename   TEXT DEFAULT '',
    ObjectName TEXT DEFAULT '',
    GroupName  TEXT DEFAULT '',
    Unlocked   INTEGER NOT NULL DEFAULT 0,
    HasViewed  INTEGER NOT NULL DEFAULT 0
);

-- Achievements, read by the engine's achievement manager in SortingGroup
-- order. PercentComplete runs from 0 to 100.
CREATE TABLE Achievements (
    ID                   TEXT PRIMARY KEY NOT NULL,
    Hidden               INTEGER NOT NULL DEFAULT 0,
    PreEarnedDescription TEXT DEFAULT '',
    EarnedDescription    TEXT DEFAULT '',
    FacebookDescription  TEXT DEFAULT '',
    GameCenterID         TEXT DEFAULT '',
    Image                TEXT DEFAULT '',
    Points               INTEGER NOT NULL DEFAULT 0,
    PercentComplete      REAL NOT NULL DEFAULT 0,
    SortingGroup         INTEGER NOT NULL DEFAULT 0
);

-- The second character's challenges, keyed by level file in LevelName.
CREATE TABLE VexleyChallengeInfo (
    ID                INTEGER PRIMARY KEY,
    Completed         INTEGER NOT NULL DEFAULT 0,
    LevelName         TEXT NOT NULL,
    LevelRequirements TEXT DEFAULT '',
    TimesPlayed       INTEGER NOT NULL DEFAULT 0,
    TimesCompleted    INTEGER NOT NULL DEFAULT 0,
    Desc              TEXT DEFAULT ''
);

-- Mystery challenges, keyed by level file in LevelName.
CREATE TABLE MysteryChallengeInfo (
    ID        INTEGER PRIMARY KEY,
    LevelName TEXT NOT NULL,
    Desc      TEXT DEFAULT ''
);

-- Tiles of the storyline hub. The four *SQL columns hold single read-only
-- SELECT statements whose first column of the first row is a counter.
CREATE TABLE HubInfo (
    ID            INTEGER PRIMARY KEY,
    Storyline     INTEGER NOT NULL DEFAULT 0,
    TitleTexture  TEXT DEFAULT '',
    MainTexture   TEXT DEFAULT '',
    FrameTexture  TEXT DEFAULT '',
    TextColor     TEXT DEFAULT '255 255 255',
    TextLine1     TEXT DEFAULT '',
    TextLine2     TEXT DEFAULT '',
    DuckCharacter TEXT DEFAULT '',
    ItemCharacter TEXT DEFAULT '',
    DuckSQL1      TEXT DEFAULT '',
    DuckSQL2      TEXT DEFAULT '',
    ItemSQL1      TEXT DEFAULT '',
    ItemSQL2      TEXT DEFAULT '',
    TextButton    TEXT DEFAULT '',
    AlertText     TEXT DEFAULT ''
);
