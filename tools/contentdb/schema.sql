-- The design database: what can be built, grown, kept, cooked and played.
-- The game reads it at start-up; the profile database attaches it as
-- "content" to look up the contents each scenario permits.
-- Kinds, products, effects and attributes are the numbers of the game's
-- enumerations (TC_, C_, FE_, CA_); flags are 0 or 1.

CREATE TABLE contents (
    id               INTEGER PRIMARY KEY,
    name             TEXT    NOT NULL UNIQUE,
    id_home          INTEGER NOT NULL,  -- tile-content kind, TC_
    id_product       INTEGER NOT NULL,  -- product kind, C_
    price            INTEGER NOT NULL,
    revenue          INTEGER NOT NULL,
    id_rank          INTEGER NOT NULL REFERENCES ranks (id),
    catalog_picture  TEXT    NOT NULL,  -- the item's own name
    catalog_category INTEGER NOT NULL,
    catalog_ribbons  INTEGER NOT NULL
);

-- One row per animal type, species + "_" + variant.
CREATE TABLE animals (
    id          INTEGER PRIMARY KEY,
    id_contents INTEGER NOT NULL REFERENCES contents (id),
    is_male     INTEGER NOT NULL,  -- 1: male
    animal_name TEXT    NOT NULL UNIQUE
);

CREATE TABLE vegetables (
    id_contents INTEGER NOT NULL UNIQUE REFERENCES contents (id),
    variations  INTEGER NOT NULL,
    is_big      INTEGER NOT NULL,
    has_leaves  INTEGER NOT NULL
);

-- Flowers and decorations of the flower beds; the material's last
-- character is the colour variant.
CREATE TABLE flowerbed_props (
    id_contents INTEGER NOT NULL UNIQUE REFERENCES contents (id),
    mesh        TEXT    NOT NULL,
    material    TEXT    NOT NULL,
    side        INTEGER NOT NULL,
    is_flower   INTEGER NOT NULL,
    grow_time   INTEGER NOT NULL
);

CREATE TABLE yields (
    id_content     INTEGER NOT NULL UNIQUE REFERENCES contents (id),
    bonus_price    REAL    NOT NULL,
    discount_price REAL    NOT NULL,
    fitness_weight INTEGER NOT NULL,  -- 0 to 5
    weather_weight INTEGER NOT NULL,  -- 0 to 5
    work_weight    REAL    NOT NULL
);

-- Times are steps of 0 to 5; popularity 0 to 3.
CREATE TABLE foods (
    name              TEXT    NOT NULL PRIMARY KEY,
    portion_costs     INTEGER NOT NULL,
    preparation_time  INTEGER NOT NULL,
    cooking_time      INTEGER NOT NULL,
    popularity        INTEGER NOT NULL,
    id_food_effect    INTEGER NOT NULL,  -- FE_
    id_trait_modifier INTEGER NOT NULL,  -- CA_, for FE_MODIFIER foods
    effect_param      INTEGER NOT NULL,
    id_rank           INTEGER NOT NULL REFERENCES ranks (id),
    catalog_picture   TEXT    NOT NULL   -- "interface_icon_" + the food's name
);

-- Action points: "x z" pairs in the prop's own frame, separated by ";".
CREATE TABLE props (
    name              TEXT    NOT NULL PRIMARY KEY,
    model             TEXT    NOT NULL,
    controller_class  TEXT    NOT NULL,  -- empty: no controller
    has_active_entity INTEGER NOT NULL,
    action_points     TEXT    NOT NULL
);

-- Rank n needs the points of row n.
CREATE TABLE ranks (
    id     INTEGER PRIMARY KEY,
    points INTEGER NOT NULL
);

CREATE TABLE countries (
    id INTEGER PRIMARY KEY
);

CREATE TABLE scenarios (
    id         INTEGER PRIMARY KEY,  -- below 100; larger ids are custom scenarios
    id_country INTEGER NOT NULL REFERENCES countries (id),
    sequence   INTEGER NOT NULL,     -- position within the country
    id_rank    INTEGER NOT NULL REFERENCES ranks (id),
    name       TEXT    NOT NULL UNIQUE,  -- names the scenario's files
    difficulty INTEGER NOT NULL,
    available  INTEGER NOT NULL,
    picture    INTEGER NOT NULL
);

-- The contents a scenario lets the player buy.
CREATE TABLE scenario_contents (
    id_scenario INTEGER NOT NULL REFERENCES scenarios (id),
    id_content  INTEGER NOT NULL REFERENCES contents (id),
    PRIMARY KEY (id_scenario, id_content)
);

-- Bodies and heads of grown-ups; children's are chosen by the game rules.
CREATE TABLE character_bodies (
    name    TEXT    NOT NULL PRIMARY KEY,
    is_male INTEGER NOT NULL
);

CREATE TABLE character_heads (
    name    TEXT    NOT NULL PRIMARY KEY,
    is_male INTEGER NOT NULL
);
