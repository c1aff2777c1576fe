-- The second character's food items and their groups. Placeholder set.
INSERT INTO FoodInfo (ID, Basename, ObjectName, GroupName) VALUES
    (0, 'food_apple', 'FOOD_APPLE', 'FRUIT'),
    (1, 'food_bread', 'FOOD_BREAD', 'GRAIN'),
    (2, 'food_cheese', 'FOOD_CHEESE', 'DAIRY');
