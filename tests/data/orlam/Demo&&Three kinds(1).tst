<№1>
=:TEdt
-1
=:cntTO
2
=:tOtv2
2
=:cntO
3
=:Otv3
3. Марсель
=:Otv2
2. Лондон
=:tOtv1
0
=:Otv1
1. Париж
=:TypAnsw
1
=:Vpr
<HTML>
<BODY><P>Какие города стоят во Франции?</P>
<P><IMG src="Demo&&Three kinds(1).files/flag small.bmp"></P></BODY>
</HTML>
End <№1>
<№2>
=:TEdt
0
=:AnswR
HTML#CSS#JS#
=:AnswL
Разметка#Оформление#Сценарии#
=:TypAnsw
2
=:Vpr
<HTML>
<BODY>Сопоставьте назначение и язык</BODY>
</HTML>
End <№2>
<№3>
=:TEdt
0
=:Registr
false
=:Maska
true
=:AStr
ПРИМЕР
=:TypAnsw
3
=:Vpr
<HTML>
<BODY>Как по-русски «example»?</BODY>
</HTML>
End <№3>
<Conf>
=:cntF
1
=:cntV
3
End <Conf>
