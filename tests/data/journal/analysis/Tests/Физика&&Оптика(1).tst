<№1>
=:TEdt
0
=:cntTO
1
=:tOtv1
0
=:cntO
4
=:Otv1
1. Свет
=:Otv2
2. Звук
=:Otv3
3. Тепло
=:Otv4
4. Ток
=:TypAnsw
1
=:Vpr
<HTML>
<BODY>Что даёт тень?</BODY>
</HTML>
End <№1>
<№2>
=:TEdt
0
=:cntTO
2
=:tOtv1
0
=:tOtv2
2
=:cntO
4
=:Otv1
1. Линза
=:Otv2
2. Зеркало
=:Otv3
3. Призма
=:Otv4
4. Магнит
=:TypAnsw
1
=:Vpr
<HTML>
<BODY>Что преломляет свет?</BODY>
</HTML>
End <№2>
<№3>
=:TEdt
0
=:AnswR
длинная#короткая#
=:AnswL
красный#синий#
=:TypAnsw
2
=:Vpr
<HTML>
<BODY>Сопоставьте цвет и длину волны</BODY>
</HTML>
End <№3>
<№4>
=:TEdt
0
=:Registr
false
=:Maska
false
=:AStr
ФОКУС
=:TypAnsw
3
=:Vpr
<HTML>
<BODY>Точка, где сходятся лучи?</BODY>
</HTML>
End <№4>
<Conf>
=:countView
3
=:TypeTest
Dynamic
=:cntF
0
=:cntV
4
End <Conf>
